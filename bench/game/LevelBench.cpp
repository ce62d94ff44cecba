// The level as the game runs it, stepped headless at growing unit counts: the real
// city scene with its rival hordes and the bot, filled with extra civilians and rival
// zombies up to N units. Cost per unit shows how the step grows; next to it the bare
// DetourCrowd update (Detour's default avoidance) for the same number of agents on the
// same mesh; and the physics step alone with the nearest-object searches indexed or scanned.
#include <benchmark/benchmark.h>

#include "support/DetourDefaults.h"
#include "support/Timing.h"

#include <DetourCrowd.h>

#include <chrono>
#include <map>
#include <random>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/NearestIndex.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/nav/NavComponents.h"
#include "engine/store/ProgressStore.h"
#include "game/horde/zombie.h"
#include "game/level/AutoPlayer.h"
#include "game/registerGame.h"
#include "game/rivals/enemy.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// The game level with `units` civilians and zombies in all (about half of each).
struct Level {
    MemoryStore store;
    Engine engine{SHAMBLE_ASSET_DIR};
    bool ok = false;

    // apart: civilians on the west side, zombies on the east, so that every civilian
    // wanders (and searches for the nearest zombie every step) instead of fleeing.
    explicit Level(int units, bool apart = false) {
        log::setStderrEnabled(false);
        random::seed(42);
        store.setInt("level", 7);
        engine.setStore(&store);
        game::registerGame(engine);
        game::enableAutoplay(engine);
        std::string error;
        if (!engine.scenes().loadSceneNow("game", error)) return;
        engine.tick(kFrame);
        std::vector<GameObject*> points = engine.findWithTag("enemyWalkPoint");
        std::vector<GameObject*> leaders;
        for (const auto& o : engine.objects())
            if (o->getComponent<enemy>()) leaders.push_back(o.get());
        if (points.empty() || leaders.empty()) return;
        Template civilian = engine.resources().load("civilian0");
        Template unit = engine.resources().load("zombie0");
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> anywhere(-100, 100);
        nav::NavWorld& world = engine.service<NavSystem>().world();
        int have = static_cast<int>(engine.findWithTag("zombie").size() + engine.findWithTag("people").size());
        // Spread over the streets of the whole city, as a long game spreads them.
        std::uniform_real_distribution<float> west(-100, -25), east(25, 100);
        for (int i = have; i < units; ++i) {
            float x = apart ? (i % 2 == 0 ? west(rng) : east(rng)) : anywhere(rng);
            Vec3 at = world.closestPoint({x, 0, anywhere(rng)});
            if (i % 2 == 0) {
                engine.instantiate(civilian, at, {});
            } else if (GameObject* z = engine.instantiate(unit, at, {})) {
                auto* c = z->getComponent<zombie>();
                GameObject* leader = leaders[static_cast<size_t>(i) % leaders.size()];
                c->target = leader->ref();
                c->zombieObj = {unit};
                leader->getComponent<enemy>()->zombieAdd();
            }
        }
        for (int i = 0; i < 30; ++i) engine.tick(kFrame);  // past the first burst of path requests
        ok = true;
    }
};

std::map<int, double>& crowdMedians() {
    static std::map<int, double> m;
    return m;
}

using bench::median;
using bench::timed;

// Detour's own crowd with its default avoidance, the same count of agents, same mesh.
void BM_BareCrowd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Level level(0);
    if (!level.ok) return state.SkipWithError("the game scene did not load");
    nav::NavWorld& world = level.engine.service<NavSystem>().world();
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(n, 1.0f, world.navMesh());
    const dtCrowdAgentParams p = detourSampleAgent(0.35f, 1.8f, 12, 4.5f);
    std::vector<GameObject*> points = level.engine.findWithTag("enemyWalkPoint");
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> anywhere(-100, 100);
    const dtQueryFilter* filter = crowd->getFilter(0);
    const float ext[3] = {2, 4, 2};
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(world.navMesh(), 2048);
    for (int i = 0; i < n; ++i) {
        Vec3 a = world.closestPoint({anywhere(rng), 0, anywhere(rng)});
        Vec3 b = points[static_cast<size_t>(i * 7 + 3) % points.size()]->position();
        const float pos[3] = {a.x, a.y, a.z};
        int idx = crowd->addAgent(pos, &p);
        dtPolyRef ref = 0;
        float nearest[3];
        const float t[3] = {b.x, b.y, b.z};
        query->findNearestPoly(t, ext, filter, &ref, nearest);
        if (idx >= 0 && ref) crowd->requestMoveTarget(idx, ref, nearest);
    }
    for (int i = 0; i < 25; ++i) crowd->update(0.02f, nullptr);
    std::vector<double> samples;
    for (auto _ : state) {
        double s = timed([&] { crowd->update(kFrame, nullptr); });
        state.SetIterationTime(s);
        samples.push_back(s);
    }
    crowdMedians()[n] = median(samples);
    state.counters["median_ms"] = median(samples) * 1e3;
    dtFreeNavMeshQuery(query);
    dtFreeCrowd(crowd);
}

// One whole frame of the level: bot, game logic, triggers, navigation, animation.
void BM_LevelFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Level level(n);
    if (!level.ok) return state.SkipWithError("the game scene did not load");
    std::vector<double> samples;
    for (auto _ : state) {
        double s = timed([&] { level.engine.tick(kFrame); });
        state.SetIterationTime(s);
        samples.push_back(s);
    }
    const double med = median(samples);
    const auto units = level.engine.findWithTag("zombie").size() + level.engine.findWithTag("people").size();
    state.counters["units"] = static_cast<double>(units);
    state.counters["median_ms"] = med * 1e3;
    state.counters["us_per_unit"] = med * 1e6 / static_cast<double>(units);
    if (auto it = crowdMedians().find(n); it != crowdMedians().end() && it->second > 0)
        state.counters["vs_bare_crowd"] = med / it->second;
}

// The physics step alone (every fixedUpdate and the trigger contacts) with N/2
// civilians wandering apart from N/2 zombies, so that every civilian searches for the
// nearest zombie each step, served by the index or by the plain scan.
void BM_PhysicsStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool indexed = state.range(1) != 0;
    Level level(n, true);
    if (!level.ok) return state.SkipWithError("the game scene did not load");
    level.engine.service<NearestIndex>().setEnabled(indexed);
    std::vector<double> samples;
    for (auto _ : state) {
        double s = timed([&] { level.engine.fixedStep(); });
        state.SetIterationTime(s);
        samples.push_back(s);
    }
    static std::map<int, double> indexedMedians;
    const double med = median(samples);
    state.counters["median_ms"] = med * 1e3;
    if (indexed) indexedMedians[n] = med;
    else if (indexedMedians.count(n) && indexedMedians[n] > 0) state.counters["linear_over_indexed"] = med / indexedMedians[n];
    state.SetLabel(indexed ? "indexed" : "linear");
}

}  // namespace

BENCHMARK(BM_BareCrowd)->Arg(500)->Arg(2000)->Arg(4000)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFrame)->Arg(500)->Arg(2000)->Arg(4000)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsStep)
    ->ArgsProduct({{400, 2000, 8000}, {1, 0}})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
