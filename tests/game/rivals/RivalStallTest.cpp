#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "engine/core/Random.h"
#include "engine/nav/NavComponents.h"
#include "game/rivals/enemy.h"
#include "support/GameWorld.h"

using namespace engine;

// A roaming leader walks straight at its walk point; one behind a wall would hold it
// there for good. Held, it takes a walk point it can walk straight to, at the first
// stall whatever the draws: seeded runs, and draws that keep landing on the blocked point.
TEST(RivalStall, ALeaderHeldByAWallPicksAWalkPointInTheOpen) {
    for (std::uint64_t seed = 0; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        random::seed(seed);
        // Seed 0: every pick of a walk point draws the first, the one behind the wall.
        std::optional<random::ScriptedDraws> blocked;
        if (seed == 0) blocked.emplace(std::initializer_list<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        GameWorld w;
        ASSERT_TRUE(w.load("stall", R"({"objects": [
          {"name": "Ground", "components": [{"type": "NavGeometry", "shape": "Ground", "size": [40, 0, 40]}]},
          {"name": "Wall", "position": [0, 1.5, 0], "components": [{"type": "NavGeometry", "size": [16, 3, 1]}]},
          {"name": "Behind", "tag": "enemyWalkPoint", "position": [0, 0, 8]},
          {"name": "Open", "tag": "enemyWalkPoint", "position": [12, 0, -5]},
          {"name": "Leader", "position": [0, 0, -5], "components": [
            {"type": "enemy", "speed": 2.5, "turnCD": 500, "checkCD": 500, "checkDist": 400, "checkPlayerDist": 12},
            {"type": "StayOnNavMesh"}]}]})"))
            << w.lastError;
        GameObject* leader = w.engine.find("Leader");
        GameObject* behind = w.engine.find("Behind");
        GameObject* open = w.engine.find("Open");
        auto* e = leader->getComponent<enemy>();
        w.frames(1);
        e->target = behind->ref();  // the pick that leads into the wall

        int frames = 0;
        while (e->target.get() == behind && frames++ < 15 * 60) w.frames(1);
        EXPECT_EQ(e->target.get(), open);
        EXPECT_LT(leader->position().z, 0.0f);  // it never got through
        EXPECT_EQ(w.engine.service<NavSystem>().stats().stalledLeaders, 1);
        float nearest = 1e9f;
        for (int i = 0; i < 10 * 60; ++i) {
            w.frames(1);
            nearest = std::min(nearest, distance(leader->position(), open->position()));
        }
        EXPECT_LT(nearest, 1.5f);
    }
}
