#include <gtest/gtest.h>

#include "engine/nav/NavComponents.h"
#include "support/GameWorld.h"

using namespace engine;

// The crowd steps on every n-th frame over the time since its last step: an agent walks
// as far in a second whatever n is, and stands between its steps (drawing blends there).
TEST(CrowdRate, AnAgentWalksAsFarAtAnyCrowdRateAndMovesOnlyOnTheCrowdsFrames) {
    double walkedAtEveryFrame = 0;
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE("every " + std::to_string(n) + " frames");
        GameWorld w;
        ASSERT_TRUE(w.load("open", R"({"objects": [
          {"name": "Ground", "components": [{"type": "NavGeometry", "shape": "Ground", "size": [60, 0, 60]}]},
          {"name": "Unit", "position": [-20, 0, 0],
           "components": [{"type": "NavMeshAgent", "speed": 3, "acceleration": 100}]}]})"));
        w.engine.service<NavSystem>().setFramesPerStep(n);
        GameObject* unit = w.engine.find("Unit");
        unit->getComponent<NavMeshAgent>()->setDestination({20, 0, 0});
        const Vec3 start = unit->position();
        int moves = 0;
        for (int i = 0; i < 60; ++i) {
            const Vec3 before = unit->position();
            w.frames(1);
            if (!(unit->position() == before)) ++moves;
        }
        const double walked = distance(unit->position(), start);
        EXPECT_NEAR(moves, 60 / n, 1) << "moves on the crowd's frames only";
        if (n == 1) walkedAtEveryFrame = walked;
        EXPECT_GT(walked, 2.5) << "three metres a second, less the start";
        EXPECT_NEAR(walked, walkedAtEveryFrame, 3 * (n - 1) / 60.0 + 0.02) << "at most the frames not yet stepped behind";
    }
}
