#pragma once

#include <string>

#include "engine/anim/Animator.h"

// Spawns an effect template at the unit each time its state is entered (the ring
// of a zombie getting up into a horde); the effect removes itself.
class effectSpawn : public engine::StateBehaviour {
public:
    std::string path;  // resource path of the effect template; read at each entry into the state

    static void describe(engine::BehaviourFields& f) { f.field("path", &effectSpawn::path); }
    void onStateEnter(engine::Animator& animator, int state) override;
};
