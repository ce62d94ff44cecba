/*
 * Carries the player's stored sound settings to the device, either all at once or for the mute
 * flag alone.
 */
#include "engine/audio/AudioSettings.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/store/ProgressStore.h"

namespace engine::audio {

namespace {
float percent(const ProgressStore& store, const char* key) {
    // An absent key must be told from a stored 0, which is silence; a stored 250 clamps to 100 and
    // gives 1.
    if (!store.has(key)) return 1;
    return static_cast<float>(std::clamp(store.getInt(key), 0, 100)) / 100;
}
}  // namespace

void applyAudioSettings(const ProgressStore& store, AudioDevice& device) {
    device.setMasterVolume(percent(store, kMasterVolumeKey));
    device.setMusicVolume(percent(store, kMusicVolumeKey));
    device.setEffectsVolume(percent(store, kEffectsVolumeKey));
    device.setMuted(store.getInt(kMutedKey) != 0);
}

bool toggleMute(ProgressStore& store, AudioDevice& device) {
    const bool muted = store.getInt(kMutedKey) == 0;
    store.setInt(kMutedKey, muted ? 1 : 0);
    device.setMuted(muted);
    return muted;
}

}  // namespace engine::audio
