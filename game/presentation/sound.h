#pragma once

#include <string>

#include "engine/anim/Animator.h"

// A sound cue on an animation state: each entry into the state plays the named
// clip with a chance of `gl` percent, through the level's one sound player.
class sound : public engine::StateBehaviour {
public:
    // Both read at each entry into the state.
    std::string str;  // clip name
    float gl = 100;   // percent chance

    static void describe(engine::BehaviourFields& f) {
        f.field("str", &sound::str);
        f.field("gl", &sound::gl, {0, 100});
    }
    void onStateEnter(engine::Animator& animator, int state) override;
};
