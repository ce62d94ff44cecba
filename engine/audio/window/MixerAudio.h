#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"

struct Mix_Chunk;

namespace engine::audio {

// SDL2_mixer behind the engine's audio device. Sources are light: each borrows a
// mixer channel when it plays, keeps it while the clip lasts, and a new clip on the
// same source replaces the old one on that channel.
class MixerAudio final : public AudioDevice {
public:
    explicit MixerAudio(std::string assetRoot);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // SDL's audio subsystem must be up. False, with the reason logged, when no device opens.
    bool open(int channels = 32);
    void close();

    SourceId createSource() override;
    void releaseSource(SourceId source) override;
    bool load(std::string_view clip) override;
    bool play(SourceId source, std::string_view clip, float volume) override;
    void stop(SourceId source) override;
    bool isPlaying(SourceId source) const override;
    void setSourceVolume(SourceId source, float volume) override;
    void setSourceMusic(SourceId source, bool music) override;

    void setMasterVolume(float v) override;
    void setEffectsVolume(float v) override;
    void setMusicVolume(float v) override;
    void setMuted(bool m) override;
    void setPaused(bool p) override;
    float masterVolume() const override { return master_; }
    float effectsVolume() const override { return effects_; }
    float musicVolume() const override { return music_; }
    bool muted() const override { return muted_; }
    bool paused() const override { return paused_; }

private:
    struct Source {
        int channel = -1;
        float volume = 1;
        bool live = false;
        bool music = false;
    };
    Mix_Chunk* chunk(std::string_view clip);
    int ownedChannel(SourceId source) const;
    int freeChannel() const;
    void applyVolume(int channel);
    void applyAllVolumes();

    std::string assetRoot_;
    bool open_ = false;
    std::vector<Source> sources_;  // index = id - 1
    std::vector<SourceId> free_;
    std::vector<SourceId> channelOwner_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: missing, reported once
    float master_ = 1, effects_ = 1, music_ = 1;
    bool muted_ = false, paused_ = false;
};

}  // namespace engine::audio
