#pragma once

#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine::audio {

// A voice on a scene object, forwarding to the engine's audio device. It plays one
// clip at a time: playing again, or another clip, starts over on the same voice.
class AudioSource : public Component {
public:
    // clip, volume and music are read at each play(): a change takes effect at the next one.
    AssetName clip;
    float volume = 1;  // 0-1 gain
    bool playOnStart = false;  // read once, at start
    bool playOnEnable = false;  // read at each enable: every time its object is shown (a panel's sound)
    bool music = false;  // loops, at the music volume

    static void describe(Fields& f) {
        f.field("clip", &AudioSource::clip);
        f.field("volume", &AudioSource::volume, {0, 1});
        f.field("playOnStart", &AudioSource::playOnStart);
        f.field("playOnEnable", &AudioSource::playOnEnable);
        f.field("music", &AudioSource::music);
    }

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    void play();
    void stop();
    // Changes the clip the next play() uses; what plays now goes on.
    void setClip(AssetName c) { clip = std::move(c); }
    bool isPlaying() const;
    void setVolume(float v);

private:
    SourceId voice();
    SourceId id_ = kNoSource;
    std::uint64_t device_ = 0;  // serial of the device that issued id_
};

void registerAudioComponents();

}  // namespace engine::audio
