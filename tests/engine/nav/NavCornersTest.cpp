// Work the crowd saves must not change where anyone walks: corners kept for agents whose
// corridor did not change, and destinations not queued again when applying them would
// change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/nav/NavWorld.h"

using namespace engine;
using namespace engine::nav;

namespace {

constexpr float kStep = 0.02f;

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
bool sameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

StaticGeometry wallLevel() {
    StaticGeometry g;
    g.addGround({0, 0, 0}, 15, 15);
    g.addBox({0, 1, 0}, {0.5f, 1, 6});
    return g;
}

StaticGeometry gapLevel() {
    StaticGeometry g;
    g.addGround({-6, 0, 0}, 4.5f, 5);
    g.addGround({6, 0, 0}, 4.5f, 5);
    return g;
}

// A play of agents that stand still with valid paths (arrived, jammed at one spot, held
// at a stopping distance) and others whose corridors change under them (nudged and far
// destinations, a warp, a link crossed): every step's positions, recorded.
std::vector<Vec3> play(const StaticGeometry& g, const std::vector<OffMeshLink>& links, Vec3 spot, bool reuse) {
    NavSettings s;
    s.reuseCorners = reuse;
    NavWorld world;
    std::string error;
    EXPECT_TRUE(world.build(g, links, s, error)) << error;
    std::vector<AgentId> ids;
    for (int i = 0; i < 16; ++i) {
        AgentParams p;
        if (i % 4 == 3) p.stoppingDistance = 1.5f;
        ids.push_back(world.addAgent({-8.0f + 0.7f * static_cast<float>(i % 4), 0, -4.0f + 0.9f * static_cast<float>(i / 4)}, p));
    }
    std::vector<Vec3> out;
    for (int step = 0; step < 700; ++step) {
        for (size_t i = 0; i < ids.size(); ++i) {
            Vec3 to = spot;
            if (i % 5 == 1) to = spot + Vec3{0, 0, 0.004f * static_cast<float>(step)};  // drifting
            if (i % 5 == 2 && step > 350) to = Vec3{-spot.x, 0, -spot.z};              // far, later
            world.setDestination(ids[i], to);
        }
        if (step == 300) world.warp(ids[5], {-6, 0, 4});
        world.update(kStep);
        for (AgentId id : ids) out.push_back(world.position(id));
    }
    return out;
}

}  // namespace

TEST(NavCorners, KeptCornersSteerExactlyAsCornersFoundEveryStep) {
    struct Case {
        const char* what;
        StaticGeometry geometry;
        std::vector<OffMeshLink> links;
        Vec3 spot;
    } cases[] = {
        {"round a wall", wallLevel(), {}, {5, 0, 2}},
        {"over a link", gapLevel(), {{{-2.2f, 0, 0}, {2.2f, 0, 0}, 0.6f, true}}, {7, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Vec3> kept = play(c.geometry, c.links, c.spot, true);
        const std::vector<Vec3> found = play(c.geometry, c.links, c.spot, false);
        ASSERT_EQ(kept.size(), found.size());
        size_t differ = 0;
        for (size_t k = 0; k < kept.size(); ++k) differ += !sameBits(kept[k], found[k]);
        EXPECT_EQ(differ, 0u);
        // Most of them got where they were sent, so the play did stand still for a while.
        int near = 0;
        for (size_t k = kept.size() - 16; k < kept.size(); ++k) near += flatDistance(kept[k], c.spot) < 4;
        EXPECT_GE(near, 6);
    }
}

TEST(NavSameDestination, AnUnchangedDestinationActsWhereApplyingItWould) {
    NavWorld world;
    std::string error;
    ASSERT_TRUE(world.build(wallLevel(), {}, NavSettings{}, error)) << error;
    const Vec3 goal{5, 0, 10}, other{-5, 0, 10};

    // Stopped short of its goal, then carried away: the same goal handed over every step
    // brings it back.
    AgentParams stopping;
    stopping.stoppingDistance = 1.5f;
    AgentId stopper = world.addAgent({5, 0, 6}, stopping);
    for (int i = 0; i < 300; ++i) {
        world.setDestination(stopper, goal);
        world.update(kStep);
    }
    ASSERT_FALSE(world.hasPath(stopper));
    world.warp(stopper, {10, 0, 0});
    for (int i = 0; i < 600; ++i) {
        world.setDestination(stopper, goal);
        world.update(kStep);
    }
    EXPECT_LT(flatDistance(world.position(stopper), goal), 2.5f);

    // Handed back before the batch ran, the old destination wins over the one between.
    const std::int64_t plansBefore = world.replanCount();
    AgentId walker = world.addAgent({8, 0, 8}, {});
    world.setDestination(walker, goal);
    world.update(kStep);
    world.setDestination(walker, other);
    world.setDestination(walker, goal);
    EXPECT_TRUE(sameBits(world.destination(walker), goal));
    for (int i = 0; i < 400; ++i) {
        world.setDestination(walker, goal);
        world.update(kStep);
    }
    EXPECT_LT(flatDistance(world.position(walker), goal), 1.0f);
    // Its plans: the first, the one to `other`, the one back; none for the 400 repeats.
    EXPECT_EQ(world.replanCount() - plansBefore, 3);
}

// A destination with no mesh anywhere near is refused once, however often it comes again
// (civilians fleeing off the map, every step): the agent stands; a new one is asked anew.
TEST(NavSameDestination, ARefusedDestinationHandedOverAgainIsNotSearchedAgain) {
    NavWorld world;
    std::string error;
    ASSERT_TRUE(world.build(wallLevel(), {}, NavSettings{}, error)) << error;
    AgentId id = world.addAgent({-8, 0, 8}, {});
    const Vec3 nowhere{0, 0, 90}, elsewhere{90, 0, 0}, street{8, 0, 8};
    for (int i = 0; i < 100; ++i) {
        world.setDestination(id, nowhere);
        world.update(kStep);
    }
    EXPECT_EQ(world.refusedDestinations(), 1);
    EXPECT_LT(flatDistance(world.position(id), {-8, 0, 8}), 0.1f);
    world.setDestination(id, elsewhere);
    world.update(kStep);
    EXPECT_EQ(world.refusedDestinations(), 2);
    // And a reachable one after a refusal is walked to.
    for (int i = 0; i < 600; ++i) {
        world.setDestination(id, street);
        world.update(kStep);
    }
    EXPECT_LT(flatDistance(world.position(id), street), 0.5f);
    EXPECT_EQ(world.refusedDestinations(), 2);
}
