#pragma once

#include <optional>
#include <string>

#include "engine/core/Engine.h"

// The one audio source that plays the sound cues of the level: a new cue
// replaces the one still playing.
class soundResources : public engine::Component {
public:
    std::optional<engine::AssetName> clip;  // the clip of the last play; none when it was not found

    void play(const std::string& str);
    void PlayAudioClip();
};
