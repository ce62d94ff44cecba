/*
 * Plays short effects on a fixed pool of device voices. A placed effect is first scaled by its
 * distance from the main camera, then shares start() with the flat ones, which fills the pool on
 * first use and picks the voice.
 */
#include "engine/audio/EffectVoices.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderComponents.h"

namespace engine::audio {

float EffectVoices::attenuation(Vec3 at) const {
    const render::Camera* cam = render::findMainCamera(engine_);
    if (!cam) return 1;
    const float d = distance(cam->gameObject().position(), at);
    if (d <= nearDistance) return 1;
    if (d >= farDistance || farDistance <= nearDistance) return 0;
    // With the defaults 18 and 70, an effect 44 away gets 1 - 26 / 52 = 0.5.
    return 1 - (d - nearDistance) / (farDistance - nearDistance);
}

bool EffectVoices::play(std::string_view clip, Vec3 at, float volume) {
    const float gain = volume * attenuation(at);
    // An effect out of range returns before start(), so it never takes a voice from an audible
    // one.
    return gain > 0 && start(clip, gain);
}

bool EffectVoices::playFlat(std::string_view clip, float volume) { return start(clip, volume); }

bool EffectVoices::start(std::string_view clip, float gain) {
    AudioDevice& d = engine_.audio();
    if (device_ != d.serial()) {  // a new device: its voices are made afresh
        voices_.clear();
        startedAt_.clear();
        device_ = d.serial();
    }
    if (voices_.empty())
        for (int i = 0; i < kVoices; ++i) {
            voices_.push_back(d.createSource());
            startedAt_.push_back(0);
        }
    size_t pick = 0;
    // The first silent voice ends the search; until then pick follows the lowest start number, the
    // oldest play.
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (!d.isPlaying(voices_[i])) {
            pick = i;
            break;
        }
        if (startedAt_[i] < startedAt_[pick]) pick = i;
    }
    startedAt_[pick] = ++plays_;
    return d.play(voices_[pick], clip, std::clamp(gain, 0.0f, 1.0f));
}

}  // namespace engine::audio
