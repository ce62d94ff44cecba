/*
 * Plays a component's clip through whichever device the engine holds now. The voice is made on the
 * first play(): voice() asks the device for an id and keeps the device's serial beside it. The
 * other calls act only while that serial still matches, so an id from a replaced device is left
 * alone.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/Engine.h"

namespace engine::audio {

SourceId AudioSource::voice() {
    AudioDevice& d = gameObject().engine().audio();
    // The device may have changed since (the window plugs its mixer in): ids are per device.
    if (id_ == kNoSource || device_ != d.serial()) {
        id_ = d.createSource();
        device_ = d.serial();
    }
    return id_;
}

void AudioSource::start() {
    if (playOnStart) play();
}

void AudioSource::onEnable() {
    if (playOnEnable) play();
}

void AudioSource::play() {
    if (clip.empty()) return;
    AudioDevice& d = gameObject().engine().audio();
    const SourceId id = voice();
    // Goes before the play because a device may settle looping as the clip starts.
    d.setSourceMusic(id, music);
    d.play(id, clip.name, volume);
}

void AudioSource::stop() {
    AudioDevice& d = gameObject().engine().audio();
    if (id_ != kNoSource && device_ == d.serial()) d.stop(id_);
}

bool AudioSource::isPlaying() const {
    const AudioDevice& d = gameObject().engine().audio();
    return id_ != kNoSource && device_ == d.serial() && d.isPlaying(id_);
}

void AudioSource::setVolume(float v) {
    // Kept even without a voice, so the next play() starts at it.
    volume = v;
    AudioDevice& d = gameObject().engine().audio();
    if (id_ != kNoSource && device_ == d.serial()) d.setSourceVolume(id_, v);
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
    AudioDevice& d = gameObject().engine().audio();
    if (id_ != kNoSource && device_ == d.serial()) d.releaseSource(id_);
    id_ = kNoSource;
}

void registerAudioComponents() { ComponentType::registerAs<AudioSource>("AudioSource"); }

}  // namespace engine::audio
