#pragma once

#include <string>

#include "engine/anim/Animator.h"

// An effect sound on an animation state, through the effect voices at the unit's
// place: unlike the level's one cue source it never cuts what another cue plays.
class effectCue : public engine::StateBehaviour {
public:
    // Both read at each entry into the state.
    std::string str;  // clip name under sounds/
    float volume = 1;  // 0-1 gain

    static void describe(engine::BehaviourFields& f) {
        f.field("str", &effectCue::str);
        f.field("volume", &effectCue::volume, {0, 1});
    }
    void onStateEnter(engine::Animator& animator, int state) override;
};
