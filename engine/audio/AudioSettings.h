#pragma once

namespace engine {
class ProgressStore;
}

namespace engine::audio {

class AudioDevice;

// The player's sound settings live in the progress store as whole percentages,
// 100 when absent: "masterVolume", "musicVolume", "effectsVolume"; and "muted", 0 or 1.
inline constexpr const char* kMasterVolumeKey = "masterVolume";
inline constexpr const char* kMusicVolumeKey = "musicVolume";
inline constexpr const char* kEffectsVolumeKey = "effectsVolume";
inline constexpr const char* kMutedKey = "muted";

// Sets the device from the store; values outside 0-100 are clamped.
void applyAudioSettings(const ProgressStore& store, AudioDevice& device);
// The mute key: flips the setting, stores it and applies it. Returns the new state.
bool toggleMute(ProgressStore& store, AudioDevice& device);

}  // namespace engine::audio
