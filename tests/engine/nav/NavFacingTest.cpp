#include <gtest/gtest.h>

#include "engine/nav/Facing.h"
#include "engine/nav/NavComponents.h"
#include "support/GameWorld.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60;

// One walker on open ground, facing +z, turning at 90 degrees a second.
struct OpenGround : GameWorld {
    GameObject* unit = nullptr;
    NavMeshAgent* agent = nullptr;
    OpenGround() {
        load("open", R"({"objects": [
          {"name": "Ground", "components": [{"type": "NavGeometry", "shape": "Ground", "size": [40, 0, 40]}]},
          {"name": "Unit", "components": [{"type": "NavMeshAgent", "speed": 3, "acceleration": 20, "angularSpeed": 90}]}]})");
        unit = engine.find("Unit");
        agent = unit->getComponent<NavMeshAgent>();
        frames(1);
    }
    float error() const { return nav::facingError(unit->rotation(), agent->velocity()); }
};

}  // namespace

TEST(NavFacing, AWalkerTurnsTowardItsTravelAtItsTurnRateAndOnlyWhileItMoves) {
    OpenGround w;
    ASSERT_NE(w.agent, nullptr);
    const Quat start = w.unit->rotation();
    w.frames(60);
    EXPECT_EQ(w.unit->rotation(), start);  // no destination: it keeps its facing

    w.agent->setDestination({12, 0, 0});  // a quarter turn to its right
    float turned = 0;
    for (int i = 0; i < 90; ++i) {
        Quat before = w.unit->rotation();
        w.frames(1);
        float step = angleBetween(before, w.unit->rotation());
        // The crowd steps on every few frames, each step over the frames it covers.
        EXPECT_LE(step, 90 * kDt * NavSystem::kFramesPerStep + 0.01f);
        turned += step;
    }
    EXPECT_NEAR(turned, 90, 2);
    EXPECT_LT(w.error(), 2);
    // Arrived and standing: it keeps facing where it last went.
    w.frames(300);
    const Quat rest = w.unit->rotation();
    w.frames(60);
    EXPECT_EQ(w.unit->rotation(), rest);
    EXPECT_LT(nav::facingError(rest, {1, 0, 0}), 10);
}

TEST(NavFacing, ATurnMadeByGameCodeKeepsItsFrame) {
    OpenGround w;
    w.agent->setDestination({18, 0, 0});
    w.frames(80);
    ASSERT_LT(w.error(), 2);
    const Quat back = Quat::lookRotation({-1, 0, 0});
    w.unit->setRotation(back);  // as a component turning its body would, before the navigation step
    w.frames(1);
    EXPECT_EQ(w.unit->rotation(), back);
    w.frames(150);  // then it turns back toward its travel
    EXPECT_LT(w.error(), 2);
}
