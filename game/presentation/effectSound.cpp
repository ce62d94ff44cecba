#include "game/presentation/effectSound.h"

#include "engine/audio/EffectVoices.h"

// Runs at each activation; an empty clip name ends it before the voices are looked up.
void effectSound::onEnable() {
    if (str.empty()) return;
    auto& voices = gameObject().engine().service<engine::audio::EffectVoices>();
    if (flat) voices.playFlat(str, volume);
    else voices.play(str, gameObject().position(), volume);
}
