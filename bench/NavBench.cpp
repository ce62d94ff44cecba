// Crowd cost at growing agent counts on a city-sized mesh: Detour's crowd alone with its
// default avoidance, our NavWorld with its defaults, and the whole step as the game runs
// it (every agent hands over a drifting destination, then one update).
#include <benchmark/benchmark.h>

#include "support/DetourDefaults.h"
#include "support/Timing.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <random>

#include "engine/nav/NavWorld.h"

using namespace engine;
using namespace engine::nav;

namespace {

constexpr float kStep = 0.02f;
constexpr int kWarmupSteps = 25;  // past the burst of first path requests
constexpr int kMeasuredSteps = 40;
constexpr int kMaxAgents = 4000;

// 200 m square ground, an 8 x 8 grid of 17 m buildings with 8 m streets, and links
// from the street up onto four roofs.
struct City {
    StaticGeometry geometry;
    std::vector<OffMeshLink> links;
    std::vector<Vec3> spawns, targets;

    City() {
        geometry.addGround({0, 0, 0}, 100, 100);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                geometry.addBox({-87.5f + 25 * i, 5, -87.5f + 25 * j}, {8.5f, 5, 8.5f});
        for (int k = 0; k < 4; ++k) {
            float c = -87.5f + 25 * (2 * k + 1);
            links.push_back({{c - 10.5f, 0, c}, {c - 7.0f, 10, c}, 0.6f, true});
        }
        NavWorld probe;
        std::string error;
        if (!probe.build(geometry, links, NavSettings{}, error)) return;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-98, 98);
        auto streetPoint = [&] {
            for (;;) {
                Vec3 p = probe.closestPoint({u(rng), 0, u(rng)});
                if (p.y < 1) return p;
            }
        };
        for (int i = 0; i < kMaxAgents; ++i) {
            spawns.push_back(streetPoint());
            targets.push_back(streetPoint());
        }
    }
};

const City& city() {
    static City c;
    return c;
}

std::map<int, double>& crowdMedians() {
    static std::map<int, double> m;
    return m;
}

using bench::median;
using bench::timed;

void report(benchmark::State& state, const std::vector<double>& samples, int agents) {
    double med = median(samples);
    state.counters["median_ms"] = med * 1e3;
    state.counters["us_per_agent"] = med * 1e6 / agents;
}

void BM_DetourCrowdDefaultAvoidance(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const City& c = city();
    NavWorld world;
    std::string error;
    if (!world.build(c.geometry, c.links, NavSettings{}, error)) return state.SkipWithError(error.c_str());

    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(n, 1.0f, world.navMesh());  // leaves Detour's default avoidance in every slot
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(world.navMesh(), 2048);
    const dtCrowdAgentParams p = detourSampleAgent(0.4f, 2.0f, 8.0f, 3.5f);
    const float ext[3] = {2, 4, 2};
    for (int i = 0; i < n; ++i) {
        const float pos[3] = {c.spawns[i].x, c.spawns[i].y, c.spawns[i].z};
        int idx = crowd->addAgent(pos, &p);
        const float t[3] = {c.targets[i].x, c.targets[i].y, c.targets[i].z};
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(t, ext, crowd->getFilter(0), &ref, nearest);
        if (idx >= 0 && ref) crowd->requestMoveTarget(idx, ref, nearest);
    }
    for (int i = 0; i < kWarmupSteps; ++i) crowd->update(kStep, nullptr);

    std::vector<double> samples;
    samples.reserve(kMeasuredSteps);
    for (auto _ : state) {
        double s = timed([&] { crowd->update(kStep, nullptr); });
        state.SetIterationTime(s);
        samples.push_back(s);
    }
    report(state, samples, n);
    crowdMedians()[n] = median(samples);
    dtFreeNavMeshQuery(query);
    dtFreeCrowd(crowd);
}

// Our world with every agent walking to its own far target.
struct Horde {
    NavWorld world;
    std::vector<AgentId> ids;
    bool ok = false;

    // `spread` < 1 gathers the agents toward the centre, so that a smaller horde can be
    // measured at the same density as the full one.
    Horde(int n, Avoidance avoidance, float spread = 1) {
        const City& c = city();
        NavSettings s;
        s.avoidance = avoidance;
        s.maxAgents = std::max(n, 1);
        std::string error;
        if (!world.build(c.geometry, c.links, s, error)) return;
        for (int i = 0; i < n; ++i) {
            AgentId id = world.addAgent(world.closestPoint(c.spawns[i] * spread), {});
            if (id < 0) return;
            world.setDestination(id, world.closestPoint(c.targets[i] * spread));
            ids.push_back(id);
        }
        for (int i = 0; i < kWarmupSteps; ++i) world.update(kStep);
        ok = true;
    }
};

void runWorldUpdate(benchmark::State& state, Avoidance avoidance) {
    const int n = static_cast<int>(state.range(0));
    Horde h(n, avoidance);
    if (!h.ok) return state.SkipWithError("could not set up the horde");
    std::vector<double> samples;
    samples.reserve(kMeasuredSteps);
    for (auto _ : state) {
        double s = timed([&] { h.world.update(kStep); });
        state.SetIterationTime(s);
        samples.push_back(s);
    }
    report(state, samples, n);
}

void BM_NavWorldUpdate(benchmark::State& state) { runWorldUpdate(state, NavSettings{}.avoidance); }

void BM_NavWorldUpdateAvoidance(benchmark::State& state) {
    runWorldUpdate(state, static_cast<Avoidance>(state.range(1)));
}

void runNavigationStep(benchmark::State& state, bool sameDensity) {
    const int n = static_cast<int>(state.range(0));
    Horde h(n, NavSettings{}.avoidance, sameDensity ? std::sqrt(static_cast<float>(n) / kMaxAgents) : 1.0f);
    if (!h.ok) return state.SkipWithError("could not set up the horde");
    const City& c = city();
    std::vector<double> samples;
    samples.reserve(kMeasuredSteps);
    int step = 0;
    for (auto _ : state) {
        ++step;
        Vec3 drift{0.01f * step, 0, 0.005f * step};  // the player walking along
        double s = timed([&] {
            for (int i = 0; i < n; ++i) h.world.setDestination(h.ids[i], c.targets[i] + drift);
            h.world.update(kStep);
        });
        state.SetIterationTime(s);
        samples.push_back(s);
    }
    report(state, samples, n);
    if (auto it = crowdMedians().find(n); it != crowdMedians().end() && it->second > 0)
        state.counters["vs_detour_default"] = median(samples) / it->second;
    state.counters["replans_per_step"] =
        static_cast<double>(h.world.replanCount() - n) / std::max(step, 1);
}

void BM_NavigationStep(benchmark::State& state) { runNavigationStep(state, false); }
// The same step with the horde packed as densely at every size as at 4,000: the cost
// per agent then shows how the step itself grows, apart from crowding.
void BM_NavigationStepSameDensity(benchmark::State& state) { runNavigationStep(state, true); }

void BM_CityBuild(benchmark::State& state) {
    const City& c = city();
    for (auto _ : state) {
        NavWorld world;
        std::string error;
        benchmark::DoNotOptimize(world.build(c.geometry, c.links, NavSettings{}, error));
        state.counters["polygons"] = world.polygonCount();
    }
}

void agentCounts(benchmark::internal::Benchmark* b) {
    for (int n : {250, 1000, 2000, 4000}) b->Arg(n);
    b->Iterations(kMeasuredSteps)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_CityBuild)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetourCrowdDefaultAvoidance)->Apply(agentCounts);
BENCHMARK(BM_NavWorldUpdate)->Apply(agentCounts);
BENCHMARK(BM_NavigationStep)->Apply(agentCounts);
BENCHMARK(BM_NavigationStepSameDensity)->Apply(agentCounts);
// Which avoidance level to default to: None, Low, Medium, High at 4,000 agents.
BENCHMARK(BM_NavWorldUpdateAvoidance)
    ->ArgsProduct({{4000}, {0, 1, 2, 3}})
    ->Iterations(kMeasuredSteps)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
