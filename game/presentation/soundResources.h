#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/Engine.h"

// The one audio source that plays the sound cues of the level: a new cue
// replaces the one still playing.
class soundResources : public engine::Component {
public:
    std::optional<engine::AssetName> clip;  // the clip of the last play; none when it was not found

    void play(const std::string& str);
    void PlayAudioClip();

private:
    // Whether each cue's clip file is there, looked up once: cues come many times a
    // second in a fight, and the files do not change while the game runs.
    std::unordered_map<std::string, bool> found_;
};
