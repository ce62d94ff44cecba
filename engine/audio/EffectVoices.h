#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/math/Vec3.h"

namespace engine {
class Engine;
}

namespace engine::audio {

// A small pool of voices for short effects (bites, hits, shots, coins...), apart from
// every AudioSource, so an effect never cuts a source's sound. A new effect takes a
// silent voice, or else the one that started longest ago. Effects fade with their
// distance from the listener (the main camera): full up to `nearDistance`, silent
// past `farDistance`, linear between.
class EffectVoices {
public:
    explicit EffectVoices(Engine& engine) : engine_(engine) {}
    static constexpr int kVoices = 8;
    float nearDistance = 18;
    float farDistance = 70;

    // False when the clip cannot be played (missing, or no device voice).
    bool play(std::string_view clip, Vec3 at, float volume = 1);
    // The same without a place: UI clicks and the level's end.
    bool playFlat(std::string_view clip, float volume = 1);
    float attenuation(Vec3 at) const;
    // The device voices of the pool, for tests.
    const std::vector<SourceId>& voices() const { return voices_; }

private:
    bool start(std::string_view clip, float gain);
    Engine& engine_;
    std::uint64_t device_ = 0;
    std::vector<SourceId> voices_;
    std::vector<std::uint64_t> startedAt_;
    std::uint64_t plays_ = 0;
};

}  // namespace engine::audio
