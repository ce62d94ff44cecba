/*
 * Rolls the chance first, then passes the clip name to the soundResources component on the
 * gameManage object; without either, the cue is silent.
 */
#include "game/presentation/sound.h"

#include "engine/core/Random.h"
#include "game/presentation/soundResources.h"
#include "game/state/SceneNames.h"

void sound::onStateEnter(engine::Animator& animator, int) {
    const int r = engine::random::range(0, 100);
    // With `gl` at 30, a roll of 29 plays and 30 does not; at 0 nothing plays.
    if (!(gl > static_cast<float>(r))) return;
    engine::GameObject* gm = animator.gameObject().engine().findFirstWithTag(tags::gameManage);
    if (auto* player = gm ? gm->getComponent<soundResources>() : nullptr) player->play(str);
}
