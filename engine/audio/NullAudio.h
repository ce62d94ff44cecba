#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {
class Engine;
}

namespace engine::audio {

// Silent device for tests and the headless runner: records every play and keeps
// each source "playing" until it is stopped, replaced or finish() is called.
class NullAudio final : public AudioDevice {
public:
    struct Play {
        SourceId source;
        std::string clip;
        float volume;
    };

    SourceId createSource() override;
    void releaseSource(SourceId source) override;
    bool load(std::string_view clip) override;
    bool play(SourceId source, std::string_view clip, float volume) override;
    void stop(SourceId source) override;
    bool isPlaying(SourceId source) const override;
    void setSourceVolume(SourceId source, float volume) override;
    void setSourceMusic(SourceId source, bool music) override;

    void setMasterVolume(float v) override { master_ = v; }
    void setEffectsVolume(float v) override { effects_ = v; }
    void setMusicVolume(float v) override { music_ = v; }
    void setMuted(bool m) override { muted_ = m; }
    void setPaused(bool p) override { paused_ = p; }
    float masterVolume() const override { return master_; }
    float effectsVolume() const override { return effects_; }
    float musicVolume() const override { return music_; }
    bool isMusic(SourceId source) const;
    bool muted() const override { return muted_; }
    bool paused() const override { return paused_; }

    // For tests.
    const std::vector<Play>& plays() const { return plays_; }
    // The clip the source plays now, or "" when it is silent.
    std::string playing(SourceId source) const;
    float volume(SourceId source) const;
    void finish(SourceId source) { stop(source); }
    // Clips that play() refuses, as a missing file would.
    void setMissing(std::string clip) { missing_.push_back(std::move(clip)); }

private:
    struct Voice {
        std::string clip;
        float volume = 1;
        bool live = false;
        bool music = false;
    };
    std::vector<Voice> voices_;  // index = id - 1
    std::vector<SourceId> free_;
    std::vector<Play> plays_;
    std::vector<std::string> missing_;
    float master_ = 1, effects_ = 1, music_ = 1;
    bool muted_ = false, paused_ = false;
};

// Makes a NullAudio the engine's silent device, held as one of its services.
void installSilentAudio(Engine& engine);

}  // namespace engine::audio
