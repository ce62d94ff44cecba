#include <gtest/gtest.h>

#include <cmath>

#include "BuildingLevel.h"
#include "engine/nav/NavWorld.h"

using namespace engine;
using namespace engine::nav;

namespace {

constexpr float kStep = 0.02f;

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

void steps(NavWorld& world, int n) {
    for (int i = 0; i < n; ++i) world.update(kStep);
}

class BuildingLevel : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(world.build(buildingLevelGeometry(), {}, NavSettings{}, error)) << error;
    }
    NavWorld world;
};

}  // namespace

TEST_F(BuildingLevel, AnOffMeshDestinationLeadsToTheNearestReachablePoint) {
    struct Case {
        const char* what;
        Vec3 target, expected;
    } cases[] = {
        // Inside, about as near this side as the far one: the near face, not round the block.
        {"just past the middle", {0, 0, 0.4f}, {0, 0, -3.7f}},
        {"nearer the far face", {0, 0, 1.0f}, {0, 0, 3.7f}},
        // Off the plate, nearer the island than the walker's own plate.
        {"in the gap before the island", {0, 0, 27}, {0, 0, 19.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AgentId id = world.addAgent({0, 0, -10}, {});
        ASSERT_GE(id, 0);
        const auto redirected = world.redirectedDestinations();
        world.setDestination(id, c.target);
        steps(world, 1500);
        EXPECT_LT(flatDistance(world.position(id), c.expected), 0.7f)
            << world.position(id).x << ", " << world.position(id).z;
        EXPECT_EQ(world.redirectedDestinations(), redirected + 1);
        world.removeAgent(id);
    }
    EXPECT_EQ(world.refusedDestinations(), 0);
}

TEST_F(BuildingLevel, ADestinationWithNoMeshNearIsCountedAndTheAgentStays) {
    AgentId id = world.addAgent({0, 0, -10}, {});
    world.setDestination(id, {0, 0, 80});
    steps(world, 200);
    EXPECT_EQ(world.refusedDestinations(), 1);
    EXPECT_LT(flatDistance(world.position(id), {0, 0, -10}), 0.1f);
}

TEST_F(BuildingLevel, ABodyAboveTheMeshIsPlacedOnTheGroundUnderOrBesideIt) {
    // Lifted by a hop over open ground, and over the building's roof (not walkable).
    AgentId lifted = world.addAgent({-6, 2.5f, 0}, {});
    ASSERT_GE(lifted, 0);
    EXPECT_LT(flatDistance(world.position(lifted), {-6, 0, 0}), 0.05f);
    EXPECT_NEAR(world.position(lifted).y, 0.0f, 0.25f);
    AgentId onRoof = world.addAgent({0, 4.5f, 2.5f}, {});
    ASSERT_GE(onRoof, 0);
    EXPECT_LT(flatDistance(world.position(onRoof), {0, 0, 3.7f}), 0.4f)
        << world.position(onRoof).x << ", " << world.position(onRoof).z;
    EXPECT_NEAR(world.position(onRoof).y, 0.0f, 0.25f);
    EXPECT_EQ(world.addAgent({0, 0, 80}, {}), -1);  // nowhere near
}

// The crowd's only slot is taken while an agent waits on a link: it cannot be let back
// at the link's end yet, and must not look as if it were still on the link.
TEST(NavWorldLinks, AnAgentWaitingToBeLetBackIsNotOnTheLink) {
    StaticGeometry g;
    g.addGround({-6, 0, 0}, 4.5f, 5);
    g.addGround({6, 0, 0}, 4.5f, 5);
    NavSettings s;
    s.maxAgents = 1;
    NavWorld world;
    std::string error;
    ASSERT_TRUE(world.build(g, {{{-2.2f, 0, 0}, {2.2f, 0, 0}, 0.6f, true}}, s, error)) << error;
    AgentParams manual;
    manual.autoTraverseLinks = false;
    AgentId id = world.addAgent({-7, 0, -2}, manual);
    const Vec3 goal{7, 0, 2};
    world.setDestination(id, goal);
    for (int i = 0; i < 1000 && !world.isOnLink(id); ++i) world.update(kStep);
    ASSERT_TRUE(world.isOnLink(id));
    AgentId other = world.addAgent({-7, 0, 3}, {});
    ASSERT_GE(other, 0);

    world.completeLink(id);
    world.update(kStep);
    EXPECT_FALSE(world.isOnLink(id));
    EXPECT_LT(flatDistance(world.position(id), {2.4f, 0, 0}), 0.3f);

    world.removeAgent(other);
    steps(world, 500);
    EXPECT_LT(flatDistance(world.position(id), goal), 0.5f);
}
