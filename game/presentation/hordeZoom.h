#pragma once

#include "engine/core/Engine.h"

// Pulls the following camera back as the player's horde grows, so a big horde
// stays in view: the follow offset is stretched along itself by `perZombie`
// metres a zombie, at most `maxExtra`, eased over `easeTime`. The follow itself
// (smoothFollow on the same object) keeps doing the moving.
class hordeZoom : public engine::Component {
public:
    // All read live, every update; the starting offset is taken at the first one.
    engine::Ref<engine::GameObject> target;  // the leader whose horde is counted
    float perZombie = 0.2f;  // metres a zombie
    float maxExtra = 18;     // metres
    float easeTime = 1.0f;   // seconds, the time constant of the ease

    static void describe(engine::Fields& f) {
        f.field("target", &hordeZoom::target);
        f.field("perZombie", &hordeZoom::perZombie, {0, 10});
        f.field("maxExtra", &hordeZoom::maxExtra, {0, 500});
        f.field("easeTime", &hordeZoom::easeTime, {0, 60});
    }
    void update() override;

    // Metres added to the starting offset's length now.
    float extra() const { return extra_; }
    // The extra length a horde of n asks for.
    float extraFor(int n) const;

private:
    bool based_ = false;
    engine::Vec3 base_{};
    float extra_ = 0;
};
