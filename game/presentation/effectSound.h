#pragma once

#include <string>

#include "engine/core/Engine.h"

// Plays a clip through the engine's effect voices each time its object becomes
// active: an effect template sounds when it is spawned, a screen when it is shown.
// Placed sounds fade with their distance from the camera; `flat` ones do not.
class effectSound : public engine::Component {
public:
    // All read at each enable.
    std::string str;  // clip name under sounds/
    float volume = 1;  // 0-1 gain
    bool flat = false;

    static void describe(engine::Fields& f) {
        f.field("str", &effectSound::str);
        f.field("volume", &effectSound::volume, {0, 1});
        f.field("flat", &effectSound::flat);
    }
    void onEnable() override;
};
