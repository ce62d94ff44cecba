#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

// A civilian: wanders between walk points, takes fright at the nearest zombie
// of any horde, runs to a flee point dropped behind it and cowers there while
// the point exists.
class people : public engine::Component {
public:
    // Metres; read live, every physics step: how near a zombie frightens, and how far
    // behind (give or take 3) the flee point is dropped.
    float afraidDist = 0;
    float runDist = 0;
    float timeTempNav = 0;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> targetWalk;
    engine::Ref<engine::Animator> ani;  // read live
    engine::Ref<engine::GameObject> zombie;
    float turnCD = 0;  // seconds between new walk points, jittered by half; read at start and each turn
    float timeTemp_turn = 0;
    std::vector<engine::Ref<engine::GameObject>> enemyWalkPoint;
    engine::Ref<engine::GameObject> closest;

    static void describe(engine::Fields& f);
    void start() override;
    void fixedUpdate() override;

    engine::GameObject* FindClosestEnemy();

    // For the report.
    bool frightened() const { return static_cast<bool>(target); }
    bool cowering() const;

private:
    void setDestination(engine::Vec3 p);
    void resetPose();
};
