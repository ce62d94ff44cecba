/*
 * Reaches the effect voices through the animator's object, whose position at state entry places
 * the sound.
 */
#include "game/presentation/effectCue.h"

#include "engine/audio/EffectVoices.h"
#include "engine/core/Engine.h"

void effectCue::onStateEnter(engine::Animator& animator, int) {
    engine::GameObject& o = animator.gameObject();
    o.engine().service<engine::audio::EffectVoices>().play(str, o.position(), volume);
}
