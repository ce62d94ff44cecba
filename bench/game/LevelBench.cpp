// The level as the game runs it, stepped headless at growing unit counts: the real city
// scene with its rival hordes and the bot, filled with civilians and rival zombies up to
// N units, measured after 10 s of play (rivals roaming, civilians spread, fights under
// way). Next to each frame, in the same repetition, Detour's own crowd with the same
// agents on the same mesh, once with Detour's default avoidance and once with the
// game's crowd settings; the ratios come from the same repetition's medians.
#include <benchmark/benchmark.h>

#include "support/DetourDefaults.h"
#include "support/Goals.h"
#include "support/Timing.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/NearestIndex.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Workers.h"
#include "engine/nav/NavComponents.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/store/ProgressStore.h"
#include "game/level/AutoPlayer.h"
#include "game/level/CrowdDetail.h"
#include "game/level/StressUnits.h"
#include "game/registerGame.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kPlaySeconds = 10;
constexpr int kFrames = 30;       // measured frames per repetition
constexpr int kRepetitions = 3;
constexpr int kBareWarmup = 10;   // bare crowd updates past its burst of path requests

using bench::median;
using bench::timed;

// The game level with about `units` civilians and zombies in all.
struct Level {
    MemoryStore store;
    Engine engine{SHAMBLE_ASSET_DIR};
    bool ok = false;

    // apart: civilians on the west side, zombies on the east, so that every civilian
    // wanders (and searches for the nearest zombie every step) instead of fleeing.
    Level(int units, float playSeconds, bool apart = false, bool detail = true) {
        log::setStderrEnabled(false);
        random::seed(42);
        store.setInt("level", 7);
        engine.setStore(&store);
        game::registerGame(engine);
        game::enableAutoplay(engine);
        game::setCrowdDetail(engine, detail);
        std::string error;
        if (!engine.scenes().loadSceneNow("game", error)) return;
        engine.tick(kFrame);
        int have = static_cast<int>(engine.findWithTag("zombie").size() + engine.findWithTag("people").size());
        if (game::addStressUnits(engine, std::max(units - have, 0)) == 0 && units > have) return;
        if (apart) separate();
        for (int i = 0, n = static_cast<int>(playSeconds / kFrame); i < n; ++i) engine.tick(kFrame);
        ok = true;
    }

    int units() const {
        return static_cast<int>(engine.findWithTag("zombie").size() + engine.findWithTag("people").size());
    }

    nav::NavWorld& nav() { return engine.service<NavSystem>().world(); }

private:
    void separate() {
        nav::NavWorld& world = nav();
        for (const char* tag : {"people", "zombie"}) {
            float side = tag[0] == 'p' ? -1.0f : 1.0f;
            for (GameObject* o : engine.findWithTag(tag)) {
                auto* agent = o->getComponent<NavMeshAgent>();
                Vec3 p = o->position();
                Vec3 to = world.closestPoint({side * (25 + std::abs(p.x) * 0.75f), 0, p.z});
                if (agent) agent->warp(to);
                else o->setPosition(to);
            }
        }
    }
};

// The levels after their play, one per unit count, shared by the benchmarks below so
// that each measures the same moment of the same game.
Level& level(int units, bool detail = true) {
    static std::map<std::pair<int, bool>, std::unique_ptr<Level>> levels;
    auto& l = levels[{units, detail}];
    if (!l) l = std::make_unique<Level>(units, kPlaySeconds, false, detail);
    return *l;
}

// Detour's own crowd holding the level's agents as they stand now: same mesh, same
// positions, sizes, speeds and destinations. gameSettings: the game's agent and
// avoidance settings; otherwise Detour's sample agent and its default avoidance.
struct BareCrowd {
    dtCrowd* crowd = dtAllocCrowd();
    int agents = 0;

    BareCrowd(nav::NavWorld& world, bool gameSettings) {
        std::vector<nav::AgentId> ids;
        world.agentIds(ids);
        crowd->init(static_cast<int>(ids.size()) + 1, world.settings().maxAgentRadius, world.navMesh());
        if (gameSettings) {
            dtObstacleAvoidanceParams avoid;
            world.avoidanceParams(avoid);
            crowd->setObstacleAvoidanceParams(0, &avoid);
        }
        dtNavMeshQuery* query = dtAllocNavMeshQuery();
        query->init(world.navMesh(), 2048);
        const float ext[3] = {2, 4, 2};
        for (nav::AgentId id : ids) {
            nav::AgentParams a = world.params(id);
            dtCrowdAgentParams p;
            if (gameSettings) world.crowdParams(a, p);
            else p = detourSampleAgent(a.radius, a.height, a.acceleration, a.speed);
            Vec3 at = world.position(id), to = world.destination(id);
            const float pos[3] = {at.x, at.y, at.z}, t[3] = {to.x, to.y, to.z};
            int idx = crowd->addAgent(pos, &p);
            if (idx < 0) continue;
            ++agents;
            dtPolyRef ref = 0;
            float nearest[3];
            if (world.hasPath(id)) query->findNearestPoly(t, ext, crowd->getFilter(0), &ref, nearest);
            if (ref) crowd->requestMoveTarget(idx, ref, nearest);
        }
        dtFreeNavMeshQuery(query);
        for (int i = 0; i < kBareWarmup; ++i) crowd->update(kFrame, nullptr);
    }
    ~BareCrowd() { dtFreeCrowd(crowd); }
    BareCrowd(const BareCrowd&) = delete;
    BareCrowd& operator=(const BareCrowd&) = delete;
    void update() { crowd->update(kFrame, nullptr); }
};

// Workers for one benchmark's run; the configured count comes back afterwards.
struct Workers {
    int before = workerCount();
    explicit Workers(int n) {
        if (n > 0) setWorkerCount(n);
    }
    ~Workers() { setWorkerCount(before); }
};

// One whole frame of the level (bot, game logic, triggers, navigation, animation), each
// frame followed by one update of each bare crowd, untimed for the frame's figure.
void runLevelFrame(benchmark::State& state, int workers, bool detail = true) {
    const int n = static_cast<int>(state.range(0));
    Workers use(workers);
    Level& l = level(n, detail);
    if (!l.ok) return state.SkipWithError("the game scene did not load");
    BareCrowd bareDefault(l.nav(), false), bareGame(l.nav(), true);
    std::vector<double> frame, def, game;
    for (auto _ : state) {
        double s = timed([&] { l.engine.tick(kFrame); });
        state.SetIterationTime(s);
        frame.push_back(s);
        def.push_back(timed([&] { bareDefault.update(); }));
        game.push_back(timed([&] { bareGame.update(); }));
    }
    const double med = median(frame);
    const int units = l.units();
    state.counters["units"] = units;
    state.counters["threads"] = workerCount();
    state.counters["far_agents"] = l.nav().farAgents();
    state.counters["median_ms"] = med * 1e3;
    state.counters["us_per_unit"] = med * 1e6 / std::max(units, 1);
    state.counters["vs_bare_default"] = med / median(def);
    state.counters["vs_bare_game"] = med / median(game);
    const std::string w = std::to_string(workerCount());
    if (!detail) return;
    bench::recordFigure("frame_vs_bare_game/" + std::to_string(n) + "/" + w, med / median(game));
    if (workers == 0) bench::recordFigure("us_per_unit/" + std::to_string(n), med * 1e6 / std::max(units, 1));
}

void BM_LevelFrame(benchmark::State& state) { runLevelFrame(state, 0); }
// The same frame on a chosen number of workers.
void BM_LevelFrameWorkers(benchmark::State& state) { runLevelFrame(state, static_cast<int>(state.range(1))); }
// The same frame with every agent at full detail: what the crowd's level of detail saves.
void BM_LevelFrameFullDetail(benchmark::State& state) { runLevelFrame(state, 0, false); }

void runBareCrowd(benchmark::State& state, bool gameSettings) {
    const int n = static_cast<int>(state.range(0));
    Level& l = level(n);
    if (!l.ok) return state.SkipWithError("the game scene did not load");
    BareCrowd bare(l.nav(), gameSettings);
    std::vector<double> samples;
    for (auto _ : state) {
        double s = timed([&] { bare.update(); });
        state.SetIterationTime(s);
        samples.push_back(s);
    }
    state.counters["agents"] = bare.agents;
    state.counters["median_ms"] = median(samples) * 1e3;
}

void BM_BareCrowdDefault(benchmark::State& state) { runBareCrowd(state, false); }
void BM_BareCrowdGameSettings(benchmark::State& state) { runBareCrowd(state, true); }

// The renderer's CPU work for the level as the player's camera sees it (real models,
// poses and looks) on the null backend; the level plays one frame between renders.
void BM_LevelRender(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Level& l = level(n);
    if (!l.ok) return state.SkipWithError("the game scene did not load");
    render::NullBackend backend;
    render::Renderer renderer(backend, l.engine.assetRoot());
    renderer.render(l.engine, render::findMainCamera(l.engine), 1280, 720);  // uploads
    std::vector<double> samples;
    double drawn = 0, calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        l.engine.tick(kFrame);
        state.ResumeTiming();
        double s = timed([&] { renderer.render(l.engine, render::findMainCamera(l.engine), 1280, 720); });
        state.SetIterationTime(s);
        samples.push_back(s);
        drawn += renderer.stats().unitsDrawn;
        calls = std::max(calls, static_cast<double>(renderer.stats().drawCalls));
    }
    const double med = median(samples);
    const double perFrame = drawn / std::max<double>(static_cast<double>(state.iterations()), 1);
    state.counters["units"] = l.units();
    state.counters["units_drawn"] = perFrame;
    state.counters["draw_calls"] = calls;
    state.counters["median_ms"] = med * 1e3;
    state.counters["us_per_drawn_unit"] = med * 1e6 / std::max(perFrame, 1.0);
    bench::recordFigure("draw_calls/" + std::to_string(n), calls);
    bench::recordFigure("us_per_drawn_unit/" + std::to_string(n), med * 1e6 / std::max(perFrame, 1.0));
}

// The physics step alone (every fixedUpdate and the trigger contacts) with N/2
// civilians wandering apart from N/2 zombies, so that every civilian searches for the
// nearest zombie each step, served by the index or by the plain scan.
void BM_PhysicsStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool indexed = state.range(1) != 0;
    Level l(n, 0.5f, true);
    if (!l.ok) return state.SkipWithError("the game scene did not load");
    l.engine.service<NearestIndex>().setEnabled(indexed);
    std::vector<double> samples;
    for (auto _ : state) {
        double s = timed([&] { l.engine.fixedStep(); });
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

void unitCounts(benchmark::internal::Benchmark* b) {
    for (int n : {500, 2000, 4000}) b->Arg(n);
    b->Iterations(kFrames)->Repetitions(kRepetitions)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_LevelFrame)->Apply(unitCounts);
BENCHMARK(BM_LevelFrameWorkers)
    ->Args({4000, 1})
    ->Args({4000, 4})
    ->Iterations(kFrames)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFrameFullDetail)
    ->Arg(4000)
    ->Iterations(kFrames)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareCrowdDefault)->Apply(unitCounts);
BENCHMARK(BM_BareCrowdGameSettings)->Apply(unitCounts);
BENCHMARK(BM_LevelRender)->Apply(unitCounts);
BENCHMARK(BM_PhysicsStep)
    ->ArgsProduct({{400, 2000, 8000}, {1, 0}})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
