#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/nav/NavWorld.h"

using namespace engine;
using namespace engine::nav;

namespace {

constexpr float kStep = 0.02f;

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Steps until the condition holds; returns the steps taken, or -1 when it never did.
int stepUntil(NavWorld& world, int maxSteps, const std::function<bool()>& done,
              const std::function<void()>& eachStep = {}) {
    for (int i = 0; i < maxSteps; ++i) {
        if (eachStep) eachStep();
        world.update(kStep);
        if (done()) return i + 1;
    }
    return -1;
}

// A 30 m plane with a wall across the middle: x in [-0.5, 0.5], z in [-6, 6].
class WallLevel : public ::testing::Test {
protected:
    void SetUp() override {
        StaticGeometry g;
        g.addGround({0, 0, 0}, 15, 15);
        g.addBox({0, 1, 0}, {0.5f, 1, 6});
        std::string error;
        ASSERT_TRUE(world.build(g, {}, NavSettings{}, error)) << error;
    }
    static bool insideWall(Vec3 p) { return std::abs(p.x) < 0.5f && std::abs(p.z) < 6.0f; }
    NavWorld world;
};

TEST_F(WallLevel, AgentWalksAroundTheWallToItsDestination) {
    AgentId id = world.addAgent({-5, 0, 0}, {});
    ASSERT_GE(id, 0);
    const Vec3 goal{5, 0, 0};
    world.setDestination(id, goal);
    float widest = 0;
    int steps = stepUntil(world, 1500, [&] {
        Vec3 p = world.position(id);
        EXPECT_FALSE(insideWall(p)) << p.x << ", " << p.z;
        widest = std::max(widest, std::abs(p.z));
        return flatDistance(p, goal) < 0.5f && world.velocity(id).length() < 0.2f;
    });
    ASSERT_GT(steps, 0) << "stopped at " << world.position(id).x << ", " << world.position(id).z;
    EXPECT_GT(widest, 6.0f);  // went round the end of the wall
    EXPECT_NEAR(world.position(id).y, 0.0f, 0.3f);
    EXPECT_LT(world.remainingDistance(id), 0.5f);
    EXPECT_EQ(world.destination(id), goal);
}

TEST_F(WallLevel, HandingOverTheSameDestinationEveryStepDoesNotReplan) {
    AgentId id = world.addAgent({-5, 0, 0}, {});
    const Vec3 goal{5, 0, 3};
    stepUntil(world, 500, [] { return false; }, [&] { world.setDestination(id, goal); });
    EXPECT_LE(world.replanCount(), 3);
    EXPECT_LT(flatDistance(world.position(id), goal), 0.5f);
}

TEST_F(WallLevel, ADriftingDestinationNudgesThePathInsteadOfReplanning) {
    AgentId id = world.addAgent({-5, 0, 0}, {});
    Vec3 goal{5, 0, -4};
    stepUntil(world, 500, [] { return false; }, [&] {
        goal.z += 0.01f;  // half a metre per second, like a walking player
        world.setDestination(id, goal);
    });
    EXPECT_LE(world.replanCount(), 5);
    EXPECT_GT(world.retargetCount(), 400);
    EXPECT_LT(flatDistance(world.position(id), goal), 0.8f);  // it followed the moving end
}

TEST_F(WallLevel, AFarMoveOrAMoveAcrossTheWallReplans) {
    AgentId id = world.addAgent({-5, 0, 0}, {});
    // Far jumps: every one needs a new search.
    for (int i = 0; i < 20; ++i) {
        world.setDestination(id, {i % 2 ? 5.0f : -5.0f, 0, 10});
        world.update(kStep);
    }
    EXPECT_EQ(world.replanCount(), 20);

    // Short moves that carry the target through the wall: sliding the path's end stops
    // at the wall, so crossing it needs a new search.
    world.setDestination(id, {-1.6f, 0, 0});
    ASSERT_GT(stepUntil(world, 800, [&] { return flatDistance(world.position(id), {-1.6f, 0, 0}) < 0.3f; }), 0);
    std::int64_t before = world.replanCount();
    for (float x = -1.2f; x < 1.7f; x += 0.4f) {
        world.setDestination(id, {x, 0, 0});
        stepUntil(world, 5, [] { return false; });
    }
    EXPECT_GE(world.replanCount(), before + 1);
    int steps = stepUntil(world, 1500, [&] { return flatDistance(world.position(id), {1.6f, 0, 0}) < 0.5f; });
    EXPECT_GT(steps, 0) << "never reached the far side";
}

TEST_F(WallLevel, StoppingDistanceHaltsShortAndResumesWhenTheTargetLeaves) {
    AgentParams params;
    params.stoppingDistance = 2.0f;
    AgentId id = world.addAgent({-5, 0, 8}, params);
    Vec3 goal{5, 0, 8};
    world.setDestination(id, goal);
    ASSERT_GT(stepUntil(world, 1000, [&] { return !world.hasPath(id); }), 0);
    stepUntil(world, 50, [] { return false; });  // let it brake
    float gap = flatDistance(world.position(id), goal);
    EXPECT_GT(gap, 1.5f);
    EXPECT_LT(gap, 2.5f);

    // Small jitter inside the stopping distance keeps it standing; leaving it does not.
    world.setDestination(id, goal + Vec3{0.1f, 0, 0});
    std::int64_t before = world.replanCount();
    goal = {5, 0, 12};
    world.setDestination(id, goal);
    EXPECT_EQ(world.replanCount(), before + 1);
    stepUntil(world, 300, [] { return false; });
    EXPECT_LT(flatDistance(world.position(id), goal), 2.5f);
    EXPECT_GT(world.position(id).z, 9.0f);
}

// Far agents sample their avoidance coarsely and look for shortcuts in sight one frame in
// four. Two files of walkers cross each other round both ends of the wall, and a ring of walkers closes on one spot: at either
// detail the files reach their own spots without walking into the wall, and no two
// walkers end up on top of each other (the ring's pile stays as loose as at full detail).
TEST_F(WallLevel, CrowdsArriveApartAtEitherDetail) {
    struct Case {
        const char* name;
        bool ring;
        float closest;  // the least distance between two walkers, bodies touching at 0.8 m
    };
    const Case cases[] = {{"crossing files", false, 0.6f}, {"closing ring", true, 0.55f}};
    for (const Case& c : cases)
        for (Detail detail : {Detail::Near, Detail::Far}) {
            SCOPED_TRACE(std::string(c.name) + (detail == Detail::Far ? ", far" : ", near"));
            SetUp();  // a fresh world for each
            std::vector<AgentId> ids;
            std::vector<Vec3> goals;
            for (int i = 0; i < 16; ++i) {
                Vec3 from, to;
                if (c.ring) {
                    const float a = 0.3927f * static_cast<float>(i);
                    from = {-8 + 5 * std::cos(a), 0, 9 + 5 * std::sin(a)};
                    to = {-8, 0, 9};
                } else {
                    const float z = -9.75f + 1.5f * static_cast<float>(i / 2) + static_cast<float>(i % 2) * 0.75f;
                    const float side = i % 2 ? 1.0f : -1.0f;
                    from = {8 * side, 0, z};
                    to = {-8 * side, 0, z};
                }
                AgentId id = world.addAgent(from, {});
                ASSERT_GE(id, 0);
                world.setDetail(id, detail);
                world.setDestination(id, to);
                ids.push_back(id);
                goals.push_back(to);
            }
            float closest = 100;
            for (int step = 0; step < 1500; ++step) {
                world.update(kStep);
                for (size_t i = 0; i < ids.size(); ++i) {
                    Vec3 p = world.position(ids[i]);
                    ASSERT_FALSE(insideWall(p)) << "walker " << i << " at " << p.x << ", " << p.z << ", step " << step;
                    // The ring is judged once it has settled: on the way in it is pressed hard.
                    if (!c.ring || step >= 1400)
                        for (size_t j = 0; j < i; ++j) closest = std::min(closest, flatDistance(p, world.position(ids[j])));
                }
            }
            if (!c.ring) {
                for (size_t i = 0; i < ids.size(); ++i)
                    EXPECT_LT(flatDistance(world.position(ids[i]), goals[i]), 0.6f) << "walker " << i;
            }
            EXPECT_GT(closest, c.closest);
        }
}

TEST(NavWorldAgents, PlacementAndCapacity) {
    StaticGeometry g;
    g.addGround({0, 0, 0}, 10, 10);
    NavSettings s;
    s.maxAgents = 2;
    NavWorld world;
    std::string error;
    ASSERT_TRUE(world.build(g, {}, s, error)) << error;

    EXPECT_EQ(world.addAgent({0, 0, 50}, {}), -1);  // nowhere near the mesh
    AgentId a = world.addAgent({1, 0.5f, 1}, {});
    AgentId b = world.addAgent({-1, 0, -1}, {});
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NEAR(world.position(a).y, 0.0f, 0.25f);  // snapped down to the surface
    EXPECT_EQ(world.addAgent({2, 0, 2}, {}), -1);   // crowd full
    world.removeAgent(a);
    EXPECT_FALSE(world.isValid(a));
    AgentId c = world.addAgent({2, 0, 2}, {});
    EXPECT_GE(c, 0);
    EXPECT_NEAR(world.position(b).x, -1.0f, 1e-3f);

    world.warp(c, {-5, 0, 5});
    EXPECT_LT(flatDistance(world.position(c), {-5, 0, 5}), 0.01f);
    EXPECT_LT(flatDistance(world.closestPoint({3, 2, 20}), {3, 0, 9.6f}), 0.5f);
}

// The crowd makes its room as agents come: thousands are placed, and those that came
// before the crowd grew keep their paths and arrive.
TEST(NavWorldAgents, TheCrowdGrowsToPlaceEveryAgentAndEarlierOnesWalkOn) {
    StaticGeometry g;
    g.addGround({0, 0, 0}, 80, 80);
    NavWorld world;
    std::string error;
    ASSERT_TRUE(world.build(g, {}, NavSettings{}, error)) << error;

    AgentId first = world.addAgent({-30, 0, -30}, {});
    ASSERT_GE(first, 0);
    world.setDestination(first, {30, 0, 30});
    world.update(0.02f);
    std::vector<AgentId> ids;
    for (int i = 0; i < 9000; ++i) {  // more than a fixed crowd of 8,192 held
        AgentId id = world.addAgent({-35.0f + 0.7f * static_cast<float>(i % 100), 0, 5.0f + 0.3f * static_cast<float>(i / 100)}, {});
        ASSERT_GE(id, 0) << "agent " << i << " found no room";
        ids.push_back(id);
    }
    world.update(0.02f);
    for (AgentId id : ids) world.removeAgent(id);
    for (int i = 0; i < 200; ++i) ASSERT_GE(world.addAgent({20, 0, -20.0f + 0.05f * static_cast<float>(i)}, {}), 0);
    for (int step = 0; step < 1200 && flatDistance(world.position(first), {30, 0, 30}) > 0.6f; ++step) world.update(0.05f);
    EXPECT_LT(flatDistance(world.position(first), {30, 0, 30}), 0.6f);
}

// Two platforms with a 3 m gap between them (x in [-1.5, 1.5]); the mesh stops 0.9 m
// short of each edge, and a link spans the rest.
class GapLevel : public ::testing::Test {
protected:
    void build(bool bidirectional) {
        StaticGeometry g;
        g.addGround({-6, 0, 0}, 4.5f, 5);
        g.addGround({6, 0, 0}, 4.5f, 5);
        OffMeshLink link{{-2.2f, 0, 0}, {2.2f, 0, 0}, 0.6f, bidirectional};
        std::string error;
        ASSERT_TRUE(world.build(g, {link}, NavSettings{}, error)) << error;
    }
    NavWorld world;
    const Vec3 goal{7, 0, 2};
};

TEST_F(GapLevel, AutoTraversalCrossesTheLinkByItself) {
    build(true);
    AgentId id = world.addAgent({-7, 0, -2}, {});
    world.setDestination(id, goal);
    bool sawLink = false;
    int steps = stepUntil(world, 1500, [&] {
        sawLink |= world.isOnLink(id);
        Vec3 p = world.position(id);
        EXPECT_FALSE(std::abs(p.x) < 1.5f && std::abs(p.z) > 1.0f) << "left the link over the gap";
        return flatDistance(p, goal) < 0.5f;
    });
    EXPECT_GT(steps, 0) << "stuck at " << world.position(id).x;
    EXPECT_TRUE(sawLink);
    EXPECT_FALSE(world.isOnLink(id));
}

TEST_F(GapLevel, ManualTraversalWaitsForTheGameThenWalksOn) {
    build(true);
    AgentParams params;
    params.autoTraverseLinks = false;
    AgentId id = world.addAgent({-7, 0, -2}, params);
    world.setDestination(id, goal);
    ASSERT_GT(stepUntil(world, 1000, [&] { return world.isOnLink(id); }), 0);

    EXPECT_LT(flatDistance(world.linkEnd(id), {2.4f, 0, 0}), 0.3f);
    EXPECT_LT(flatDistance(world.linkStart(id), {-2.4f, 0, 0}), 0.3f);
    const Vec3 stoppedAt = world.position(id);
    EXPECT_LT(stoppedAt.x, -1.0f);
    EXPECT_LT(flatDistance(stoppedAt, world.linkStart(id)), 2.0f);

    // Another agent may take its crowd slot meanwhile; ids must not get mixed up.
    AgentId other = world.addAgent({-5, 0, 4}, {});
    ASSERT_GE(other, 0);
    ASSERT_NE(other, id);
    for (int i = 0; i < 100; ++i) {
        world.setDestination(id, goal);
        world.update(kStep);
    }
    EXPECT_TRUE(world.isOnLink(id));
    EXPECT_EQ(world.position(id), stoppedAt);
    EXPECT_EQ(world.velocity(id), Vec3{});

    world.completeLink(id);
    EXPECT_FALSE(world.isOnLink(id));
    EXPECT_LT(flatDistance(world.position(id), {2.4f, 0, 0}), 0.3f);
    EXPECT_LT(flatDistance(world.position(other), {-5, 0, 4}), 0.05f);
    std::int64_t replansBefore = world.replanCount();
    EXPECT_GT(stepUntil(world, 500, [&] { return flatDistance(world.position(id), goal) < 0.5f; }), 0);
    EXPECT_EQ(world.replanCount(), replansBefore);  // kept the path beyond the link
}

TEST_F(GapLevel, OneWayLinkIsNotTakenBackwards) {
    build(false);
    AgentId id = world.addAgent({7, 0, 2}, {});
    world.setDestination(id, {-7, 0, -2});
    stepUntil(world, 500, [] { return false; });
    EXPECT_FALSE(world.isOnLink(id));
    EXPECT_GT(world.position(id).x, 1.0f);
}

// A wall across a street with a hop over its middle, as the city's barriers have: a
// body that walks (a leader held on the mesh) must be sent round the wall's end, an
// agent may take the hop.
TEST(NavWorldPaths, AWalkingPathLeavesTheLinksOutAndGoesRound) {
    StaticGeometry g;
    g.addGround({0, 0, 0}, 15, 15);
    g.addBox({0, 1, 0}, {0.2f, 1, 6});
    std::string error;
    NavWorld world;
    ASSERT_TRUE(world.build(g, {{{-1.5f, 0, 0}, {1.5f, 0, 0}, 0.6f, true}}, NavSettings{}, error)) << error;
    const Vec3 from{-5, 0, 0}, to{5, 0, 0};
    struct Case {
        bool overLinks;
        bool round;  // the path passes the wall's end rather than the hop
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overLinks ? "over links" : "walking");
        std::vector<Vec3> path;
        world.findPath(from, to, path, 32, c.overLinks);
        ASSERT_GE(path.size(), 2u);
        EXPECT_LT(flatDistance(path.back(), to), 0.5f);
        float length = 0, widest = 0;
        for (size_t i = 1; i < path.size(); ++i) length += flatDistance(path[i - 1], path[i]);
        for (const Vec3& p : path) widest = std::max(widest, std::abs(p.z));
        if (c.round) {
            EXPECT_GT(widest, 6.0f) << "a corner past the wall's end";
            EXPECT_GT(length, 15.0f);
        } else {
            EXPECT_LT(widest, 1.0f);
            EXPECT_LT(length, 11.0f);
        }
    }
}

TEST(NavWorldBuild, MalformedGeometryGivesAnErrorNotACrash) {
    struct Case {
        const char* name;
        std::function<void(StaticGeometry&)> make;
        const char* fragment;
    };
    const Case cases[] = {
        {"no triangles", [](StaticGeometry& g) { g.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}; },
         "no triangles"},
        {"index out of range",
         [](StaticGeometry& g) {
             g.addGround({0, 0, 0}, 5, 5);
             g.triangles.back() = 99;
         },
         "vertex 99"},
        {"ragged index list",
         [](StaticGeometry& g) {
             g.addGround({0, 0, 0}, 5, 5);
             g.triangles.pop_back();
         },
         "multiple of 3"},
        {"not a number",
         [](StaticGeometry& g) {
             g.addGround({0, 0, 0}, 5, 5);
             g.vertices[2].y = NAN;
         },
         "not finite"},
        {"only walls",
         [](StaticGeometry& g) {
             g.addQuad({0, 0, 0}, {0, 3, 0}, {0, 3, 5}, {0, 0, 5});
             g.addQuad({0, 0, 0}, {0, 3, 0}, {5, 3, 0}, {5, 0, 0});
         },
         "no walkable surface"},
        {"a single wall",
         [](StaticGeometry& g) { g.addQuad({0, 0, 0}, {0, 3, 0}, {0, 3, 5}, {0, 0, 5}); },
         "no extent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaticGeometry g;
        c.make(g);
        NavWorld world;
        std::string error;
        EXPECT_FALSE(world.build(g, {}, NavSettings{}, error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        EXPECT_FALSE(world.isBuilt());
        EXPECT_EQ(world.addAgent({0, 0, 0}, {}), -1);
        world.update(kStep);
    }
}

}  // namespace

// Recast sees faces, not volumes: the floor inside a building and its roof must not
// become mesh, while a kerb low enough to step onto stays walkable on top.
TEST(NavWorldVolumes, TallBoxesHaveNoMeshInsideLowOnesStayWalkable) {
    StaticGeometry g;
    g.addGround({0, 0, 0}, 20, 20);
    g.addBox({0, 5, 0}, {4, 5, 4});        // a building
    g.addBox({10, 0.1f, 0}, {3, 0.1f, 3});  // a kerb-high slab
    NavWorld world;
    std::string error;
    ASSERT_TRUE(world.build(g, {}, NavSettings{}, error)) << error;
    Vec3 inside = world.closestPoint({0, 0, 0});
    EXPECT_TRUE(std::abs(inside.x) > 4 || std::abs(inside.z) > 4) << inside.x << ", " << inside.z;
    Vec3 roof = world.closestPoint({0, 10, 0});
    EXPECT_LT(roof.y, 1.0f);  // not on the roof
    Vec3 slab = world.closestPoint({10, 0.2f, 0});
    EXPECT_LT(std::abs(slab.x - 10), 0.5f);
    EXPECT_NEAR(slab.y, 0.2f, 0.3f);
}
