// Destinations are taken up in batches, on the workers, at the next call that reads or
// changes the agents. A batch must act exactly as if every call had taken effect on the
// spot: the same paths, the same order in the crowd's search queue, the same counts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BuildingLevel.h"
#include "engine/core/Workers.h"
#include "engine/nav/NavWorld.h"

using namespace engine;
using namespace engine::nav;

namespace {

constexpr float kStep = 1.0f / 60;
constexpr int kAgents = 600;
constexpr int kSteps = 90;

struct RestoreWorkers {
    int count = workerCount();
    ~RestoreWorkers() { setWorkerCount(count); }
};

// A point on a 12 m circle round the building, for agent i's k-th jump.
Vec3 jumpPoint(int i, int k) {
    const float a = static_cast<float>(i) * 0.37f + static_cast<float>(k) * 1.7f;
    return {std::cos(a) * 12, 0, std::sin(a) * 12};
}

// What a step's pass hands agent i: targets of every kind a game hands over (nudges
// beside the last one, far jumps, points in the building, on the island nothing reaches,
// with no mesh near, not a number). Some agents get a second one in the step's second
// pass, after everyone's first: the first repeats the last target (nothing to do), the
// second jumps every fourth step and joins the search queue, after agents that jumped
// in the first pass.
void destinations(int i, int step, int pass, std::vector<Vec3>& out) {
    out.clear();
    const float a = static_cast<float>(i) * 0.37f + static_cast<float>(step) * 0.02f;
    const Vec3 drift{std::cos(a) * 12, 0, std::sin(a) * 12};
    const int kind = (i + step / 16) % 7;
    if (pass == 1) {
        if (kind == 5) out.push_back(jumpPoint(i, step / 4));
        return;
    }
    switch (kind) {
        case 0: out.push_back(drift); break;                                   // nudged every step
        case 1: out.push_back(jumpPoint(i + 1, step / 4)); break;              // far jumps
        case 2: out.push_back({0.5f, 0, static_cast<float>(i % 5) - 2}); break;  // inside the building
        case 3: out.push_back({static_cast<float>(i % 7) - 3, 0, 35}); break;    // the island
        case 4: out.push_back({500, 0, 500}); break;                              // no mesh near
        case 5: out.push_back(jumpPoint(i, std::max(step - 1, 0) / 4)); break;
        default:
            if (step % 30 == 0) out.push_back({NAN, 0, 0});
            break;
    }
}

struct Crowded {
    NavWorld world;
    std::vector<AgentId> ids;
    std::vector<float> trace;  // every agent's position, speed and path after every step

    Crowded(bool readAfterEachCall) {
        std::string error;
        EXPECT_TRUE(world.build(buildingLevelGeometry(), {}, NavSettings{}, error)) << error;
        for (int i = 0; i < kAgents; ++i) {
            AgentParams p;
            p.stoppingDistance = i % 3 == 0 ? 1.5f : 0.0f;
            const float x = static_cast<float>(i % 30) - 14.5f, z = static_cast<float>(i / 30) - 19.5f;
            ids.push_back(world.addAgent({x, 0, std::abs(x) < 5 && std::abs(z) < 5 ? z + 10 : z}, p));
        }
        std::vector<Vec3> targets;
        for (int step = 0; step < kSteps; ++step) {
            for (int pass = 0; pass < 2; ++pass)
                for (int i = 0; i < kAgents; ++i) {
                    destinations(i, step, pass, targets);
                    for (Vec3 t : targets) {
                        world.setDestination(ids[static_cast<size_t>(i)], t);
                        if (readAfterEachCall) (void)world.destination(ids[static_cast<size_t>(i)]);
                    }
                }
            world.update(kStep);
            for (AgentId id : ids) {
                const Vec3 p = world.position(id), v = world.velocity(id);
                trace.insert(trace.end(), {p.x, p.y, p.z, v.x, v.z, world.remainingDistance(id),
                                           world.hasPath(id) ? 1.0f : 0.0f});
            }
        }
    }
    std::vector<std::int64_t> counts() const {
        return {world.replanCount(), world.retargetCount(), world.redirectedDestinations(),
                world.refusedDestinations()};
    }
};

}  // namespace

TEST(NavDestinations, ABatchActsAsIfEachCallTookEffectAtOnce) {
    RestoreWorkers restore;
    setWorkerCount(1);
    Crowded onTheSpot(true);
    ASSERT_EQ(onTheSpot.ids.size(), static_cast<size_t>(kAgents));
    for (AgentId id : onTheSpot.ids) ASSERT_GE(id, 0);
    // Every kind of answer happened, or the runs compare little.
    const std::vector<std::int64_t> want = onTheSpot.counts();
    for (size_t k = 0; k < want.size(); ++k) EXPECT_GT(want[k], 0) << "count " << k;
    for (int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        setWorkerCount(workers);
        Crowded batched(false);
        ASSERT_EQ(batched.trace.size(), onTheSpot.trace.size());
        for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(batched.counts()[k], want[k]) << "count " << k;
        size_t differ = 0;
        for (size_t k = 0; k < batched.trace.size(); ++k)
            if (!(batched.trace[k] == onTheSpot.trace[k]) && !(std::isnan(batched.trace[k]) && std::isnan(onTheSpot.trace[k])))
                ++differ;
        EXPECT_EQ(differ, 0u) << "of " << batched.trace.size() << " traced values";
    }
}
