#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::audio {

// A voice that plays one clip at a time; components own one each.
using SourceId = std::uint32_t;
inline constexpr SourceId kNoSource = 0;

// The engine's sound service. Clips are found by name in assets/sounds/<name>.wav and
// loaded on first use; a missing clip logs one error and plays nothing.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    virtual SourceId createSource() = 0;
    // Stops what the source plays; the id may be handed out again.
    virtual void releaseSource(SourceId source) = 0;
    // Loads ahead of the first play; false when the clip cannot be read.
    virtual bool load(std::string_view clip) = 0;
    // A new clip on a source replaces the one it plays. `volume` is the source's own 0..1.
    virtual bool play(SourceId source, std::string_view clip, float volume) = 0;
    virtual void stop(SourceId source) = 0;
    virtual bool isPlaying(SourceId source) const = 0;
    virtual void setSourceVolume(SourceId source, float volume) = 0;
    // A music source loops its clip and plays at the music volume instead of the effects volume.
    virtual void setSourceMusic(SourceId source, bool music) = 0;

    // Settings: every source's volume is scaled by effects × master; mute silences all.
    virtual void setMasterVolume(float v) = 0;
    virtual void setEffectsVolume(float v) = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual void setMuted(bool muted) = 0;
    // The window pauses every voice while the game is in the background.
    virtual void setPaused(bool paused) = 0;
    virtual float masterVolume() const = 0;
    virtual float effectsVolume() const = 0;
    virtual float musicVolume() const = 0;
    virtual bool muted() const = 0;
    virtual bool paused() const = 0;

    // Tells devices apart, so that a source id is never used on a device that did not issue it.
    std::uint64_t serial() const { return serial_; }

protected:
    AudioDevice() : serial_(nextSerial()) {}

private:
    static std::uint64_t nextSerial() {
        static std::uint64_t n = 0;
        return ++n;
    }
    std::uint64_t serial_;
};

// The gain a voice plays at, after the settings.
inline float effectiveGain(float sourceVolume, float effects, float master, bool muted, bool paused) {
    if (muted || paused) return 0;
    auto clamp01 = [](float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); };
    return clamp01(sourceVolume) * clamp01(effects) * clamp01(master);
}

}  // namespace engine::audio
