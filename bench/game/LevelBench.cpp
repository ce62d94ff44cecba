// The level as the game runs it, stepped headless at growing unit counts, against
// Detour's own crowd following the same destinations at the same moments of play.
//
// Per unit count one level session (one engine) serves, in this order and each in
// repetitions of its own: the level's frame on one worker, then on four, then the bare
// crowd over the same frames (the level's trace tells it where each agent was heading
// after each frame), then, at 4,000 units, the renderer. The level plays 60 traced
// frames first, which the bare crowd follows untimed past its burst of first searches.
// Ratios pair medians over the same frames of play, so neither side is timed while the
// other's caches are warm and neither compares another moment of the game. Detour's crowd
// updates every frame, as a game built on it would; the level's steps at its own rate.
#include <benchmark/benchmark.h>

#include "LevelSession.h"
#include "support/Goals.h"
#include "support/Timing.h"

#include <time.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/NearestIndex.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

constexpr int kFrames = 30;  // measured frames per repetition
constexpr int kRepetitions = 3;
constexpr size_t kWarmFrames = 60;
constexpr size_t kWindow = static_cast<size_t>(kFrames) * kRepetitions;

using bench::kFrame;
using bench::LevelSession;
using bench::median;
using bench::timed;

// The crowd steps on every second frame, so frames come cheap and dear by turns: a median
// over single frames would pick the cheapest dear one. Each pair of frames holds one crowd
// step; the figure is the median of the pairs' means.
double pairedMedian(const std::vector<double>& frames) {
    std::vector<double> pairs;
    for (size_t i = 0; i + 1 < frames.size(); i += 2) pairs.push_back((frames[i] + frames[i + 1]) / 2);
    return pairs.empty() ? median(frames) : median(pairs);
}

// Workers for one benchmark's run; the configured count comes back afterwards.
struct Workers {
    int before = workerCount();
    explicit Workers(int n) {
        if (n > 0) setWorkerCount(n);
    }
    ~Workers() { setWorkerCount(before); }
};

double loadAverage() {
    double one = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &one) != 1) one = -1;
        std::fclose(f);
    }
    return one;
}

// The session of one unit count and what its benchmarks measured, frame by frame.
struct Session {
    LevelSession level;
    std::unique_ptr<bench::FollowingCrowd> bare;
    size_t bareNext = 0;
    struct Frames {
        std::vector<std::pair<size_t, double>> seconds;  // trace frame, wall seconds
        std::vector<double> loads;
    };
    std::map<int, Frames> byWorkers;
    int units = 0;
    explicit Session(int n) : level(n) {}
};

std::unique_ptr<Session>& slot() {
    static std::unique_ptr<Session> s;
    return s;
}

// The figures a finished session leaves for the summary: each ratio from the same frames.
void endSession() {
    std::unique_ptr<Session>& s = slot();
    if (!s) return;
    const std::string n = std::to_string(s->level.units);
    const std::vector<double>& bare = s->level.bareSeconds;
    for (const auto& [w, f] : s->byWorkers) {
        const std::string key = n + "/" + std::to_string(w);
        std::vector<double> level, paired;
        for (auto [frame, sec] : f.seconds) {
            level.push_back(sec);
            if (frame < bare.size() && bare[frame] > 0) paired.push_back(bare[frame]);
        }
        const double med = pairedMedian(level);
        bench::recordFigure("frame_ms/" + key, med * 1e3);
        bench::recordFigure("us_per_unit/" + key, med * 1e6 / std::max(s->units, 1));
        bench::recordFigure("load/" + key, median(f.loads));
        // Only a complete pairing: every frame the level timed, the bare crowd timed too.
        if (!paired.empty() && paired.size() == level.size())
            bench::recordFigure("frame_vs_bare/" + key, med / pairedMedian(paired));
    }
    s.reset();
}

const bool sessionEnd = (bench::addSessionEnd(endSession), true);

Session* session(int n) {
    std::unique_ptr<Session>& s = slot();
    if (s && s->level.units != n) endSession();
    if (!s) {
        s = std::make_unique<Session>(n);
        if (s->level.ok()) {
            s->units = s->level.level.units();
            s->level.traceTo(kWarmFrames);
        }
    }
    return s->level.ok() ? s.get() : nullptr;
}

// The frame of the whole level (bot, game logic, triggers, navigation, animation) alone.
void BM_LevelFrameWorkers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), w = static_cast<int>(state.range(1));
    Workers use(w);
    Session* s = session(n);
    if (!s) return state.SkipWithError("the game scene did not load");
    // One worker measures the first window after the warm frames, four the next.
    Session::Frames& mine = s->byWorkers[w];
    if (mine.seconds.empty()) s->level.traceTo(kWarmFrames + (w == 1 ? 0 : kWindow));
    mine.loads.push_back(loadAverage());
    std::vector<double> samples;
    for (auto _ : state) {
        const size_t frame = s->level.trace.size();
        double sec = timed([&] { s->level.level.engine.runFrame(); });
        state.SetIterationTime(sec);
        samples.push_back(sec);
        mine.seconds.push_back({frame, sec});
        s->level.afterFrame();
    }
    const NavStats nav = s->level.level.engine.service<NavSystem>().stats();
    const double med = pairedMedian(samples);
    state.counters["units"] = s->level.level.units();
    state.counters["unplaced"] = static_cast<double>(nav.unplacedNow);
    state.counters["threads"] = workerCount();
    state.counters["median_ms"] = med * 1e3;
    state.counters["us_per_unit"] = med * 1e6 / std::max(s->units, 1);
    state.counters["load1"] = mine.loads.back();
    bench::recordFigure("unplaced/" + std::to_string(n), static_cast<double>(nav.unplacedNow));
}

// Detour's crowd following the level's destinations over the level's frames, serial.
void BM_BareCrowdFollowing(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Session* s = session(n);
    if (!s) return state.SkipWithError("the game scene did not load");
    if (!s->bare) {
        s->bare = std::make_unique<bench::FollowingCrowd>(s->level.level.nav(), s->level);
        for (size_t f = 0; f < kWarmFrames; ++f) s->bare->step(f);
        s->bareNext = kWarmFrames;
    }
    s->level.traceTo(s->bareNext + static_cast<size_t>(state.max_iterations));
    std::vector<double>& seconds = s->level.bareSeconds;
    for (auto _ : state) {
        const size_t f = s->bareNext++;
        double sec = timed([&] { s->bare->step(f); });
        state.SetIterationTime(sec);
        if (seconds.size() <= f) seconds.resize(f + 1, 0);
        seconds[f] = sec;
    }
    state.counters["agents"] = s->bare->agents();
    state.counters["walking"] = s->bare->walking();
    state.counters["level_agents_at_start"] = static_cast<double>(s->level.start.size());
    state.counters["asks_per_frame"] =
        static_cast<double>(s->bare->reRequests()) / static_cast<double>(s->bareNext);
}

// The renderer's CPU work for the level as the player's camera sees it (real models,
// poses and looks) on the null backend; the level plays one frame between renders.
void BM_LevelRender(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Session* s = session(n);
    if (!s) return state.SkipWithError("the game scene did not load");
    Engine& engine = s->level.level.engine;
    render::NullBackend backend;
    render::Renderer renderer(backend, engine.assetRoot());
    renderer.render(engine, render::findMainCamera(engine), 1280, 720);  // uploads
    std::vector<double> samples;
    double drawn = 0, calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s->level.tick();
        state.ResumeTiming();
        double sec = timed([&] { renderer.render(engine, render::findMainCamera(engine), 1280, 720); });
        state.SetIterationTime(sec);
        samples.push_back(sec);
        drawn += renderer.stats().unitsDrawn;
        calls = std::max(calls, static_cast<double>(renderer.stats().drawCalls));
    }
    const double med = median(samples);
    const double perFrame = drawn / std::max<double>(static_cast<double>(state.iterations()), 1);
    state.counters["units"] = s->level.level.units();
    state.counters["units_drawn"] = perFrame;
    state.counters["draw_calls"] = calls;
    state.counters["median_ms"] = med * 1e3;
    state.counters["us_per_drawn_unit"] = med * 1e6 / std::max(perFrame, 1.0);
    bench::recordFigure("draw_calls/" + std::to_string(n), calls);
    bench::recordFigure("us_per_drawn_unit/" + std::to_string(n), med * 1e6 / std::max(perFrame, 1.0));
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU time (every thread) per game second of level 1 at its real size, the bot playing,
// on the default worker count (0) or one worker: what spare workers cost a phone.
void BM_LevelCpuPerGameSecond(benchmark::State& state) {
    bench::endSessions();
    const int w = static_cast<int>(state.range(0));
    Workers use(w);
    constexpr float kSeconds = 60;
    double perSecond = 0;
    for (auto _ : state) {
        bench::Level level(1, 0, 0);
        if (!level.ok) return state.SkipWithError("the game scene did not load");
        const double cpu0 = processCpuSeconds();
        const double sec = timed([&] {
            for (int i = 0, frames = static_cast<int>(kSeconds / kFrame); i < frames; ++i) level.engine.runFrame();
        });
        perSecond = (processCpuSeconds() - cpu0) / kSeconds;
        state.SetIterationTime(sec);
    }
    state.counters["threads"] = workerCount();
    state.counters["cpu_ms_per_game_second"] = perSecond * 1e3;
    bench::recordFigure("cpu_per_game_second/" + std::to_string(w), perSecond);
}

// The physics step alone (every fixedUpdate and the trigger contacts) with N/2
// civilians wandering apart from N/2 zombies, so that every civilian searches for the
// nearest zombie each step, served by the index or by the plain scan.
void BM_PhysicsStep(benchmark::State& state) {
    bench::endSessions();
    const int n = static_cast<int>(state.range(0));
    const bool indexed = state.range(1) != 0;
    bench::Level l(7, n, 0.5f, true);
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
    else if (indexedMedians.count(n) && indexedMedians[n] > 0) {
        state.counters["linear_over_indexed"] = med / indexedMedians[n];
        bench::recordFigure("linear_over_indexed/" + std::to_string(n), med / indexedMedians[n]);
    }
    state.SetLabel(indexed ? "indexed" : "linear");
}

void frames(benchmark::internal::Benchmark* b) {
    b->Iterations(kFrames)->Repetitions(kRepetitions)->UseManualTime()->Unit(benchmark::kMillisecond);
}
// The bare crowd covers both the one-worker and the four-worker window.
void bareFrames(benchmark::internal::Benchmark* b) {
    b->Iterations(kFrames)->Repetitions(2 * kRepetitions)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

// One group per unit count, so that each level is built once and gone before the next.
BENCHMARK(BM_LevelFrameWorkers)->Args({500, 1})->Args({500, 4})->Apply(frames);
BENCHMARK(BM_BareCrowdFollowing)->Arg(500)->Apply(bareFrames);
BENCHMARK(BM_LevelFrameWorkers)->Args({4000, 1})->Args({4000, 4})->Apply(frames);
BENCHMARK(BM_BareCrowdFollowing)->Arg(4000)->Apply(bareFrames);
BENCHMARK(BM_LevelRender)->Arg(4000)->Apply(frames);
BENCHMARK(BM_LevelFrameWorkers)->Args({16000, 1})->Args({16000, 4})->Apply(frames);
BENCHMARK(BM_BareCrowdFollowing)->Arg(16000)->Apply(bareFrames);
BENCHMARK(BM_LevelCpuPerGameSecond)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsStep)
    ->ArgsProduct({{400, 2000, 8000}, {1, 0}})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
