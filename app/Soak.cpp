#include "app/Soak.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "app/NumberArg.h"
#include "app/Options.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "game/level/AutoPlayer.h"
#include "game/level/LevelStats.h"
#include "game/registerGame.h"
#include "game/state/ProgressKeys.h"

namespace app {

namespace {

constexpr float kFrameDt = 1.0f / 60;
constexpr double kLevelCap = 300;  // game seconds a bot level may take

// The second field of statm counts resident pages, so it is scaled by the page size: 25600 pages
// of 4096 bytes are 100 MB.
double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Processor time of the whole process, all threads included; time spent sleeping does not count.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Sample {
    double rssMb, cpuMsPerGameSecond;
    std::size_t objects;
};

void print(std::ostream& out, const char* what, const Sample& s) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-22s RSS %7.1f MB   CPU %7.3f ms per game second   %6zu objects\n", what, s.rssMb,
                  s.cpuMsPerGameSecond, s.objects);
    out << line;
}

// Game seconds of `engine` from now until `until` (or the outcome when `stopAtOutcome`).
Sample play(engine::Engine& engine, double until, bool stopAtOutcome) {
    // `until` is a point on the engine's frame clock, not a duration. The tolerance stops summed
    // 1/60 steps that land just short of it from costing an extra tick.
    const double cpu0 = cpuSeconds(), game0 = engine.time().frameTime;
    const auto& stats = engine.service<LevelStats>();
    while (engine.time().frameTime + 1e-9 < until && !(stopAtOutcome && stats.outcome[0] != 'n'))
        engine.tick(kFrameDt);
    const double game = engine.time().frameTime - game0;
    // CPU milliseconds over game seconds: 0.5 s of CPU for 250 game seconds gives 2. If no tick
    // ran, the rate is 0 instead of a division by zero.
    return {residentMb(), game > 0 ? (cpuSeconds() - cpu0) * 1000 / game : 0, engine.objectCount()};
}

}  // namespace

std::optional<SoakOptions> parseSoakArgs(const std::vector<std::string>& args, std::string& error) {
    SoakOptions o;
    if (args.size() > 2) {
        error = "soak: at most two arguments (LEVELS SECONDS)";
        return std::nullopt;
    }
    if (args.size() > 0 && !parseNumberArg("soak LEVELS", args[0], 0, 10000, o.levels, error)) return std::nullopt;
    // Two minutes at least: the idle level's first minute is compared with its last.
    if (args.size() > 1 && !parseNumberArg("soak SECONDS", args[1], kMinSoakSeconds, kMaxSeconds, o.longSeconds, error))
        return std::nullopt;
    return o;
}

int runSoak(const SoakOptions& o, std::ostream& out, std::ostream& err) {
    engine::log::setStderrEnabled(false);
    engine::random::seed(1);
    std::string error;
    out << "soak: " << o.levels << " levels played by the bot, one after another in one process\n" << std::flush;
    {
        engine::MemoryStore store;
        engine::Engine engine(SHAMBLE_ASSET_DIR);
        engine.setStore(&store);
        game::registerGame(engine);
        game::enableAutoplay(engine);
        if (!engine.scenes().loadBuildList(error)) return err << "soak: " << error << "\n", 1;
        Sample first{}, last{};
        int won = 0;
        for (int i = 0; i < o.levels; ++i) {
            // As the game does between levels: the whole scene is loaded afresh.
            if (!engine.scenes().loadSceneNow("game", error)) return err << "soak: " << error << "\n", 1;
            engine.service<LevelStats>() = LevelStats(engine);  // the last level's outcome must not end this one
            Sample s = play(engine, engine.time().frameTime + kLevelCap, true);
            won += std::string(engine.service<LevelStats>().outcome) == "won";
            (i == 0 ? first : last) = s;
            if (i == 0 || (i + 1) % 10 == 0) {
                char what[64];
                std::snprintf(what, sizeof what, "level run %d (level %d)", i + 1, store.getInt(keys::level));
                print(out, what, s);
                out << std::flush;
            }
        }
        out << "  " << won << " of " << o.levels << " won\n";
        if (o.levels > 1) {
            print(out, "first level", first);
            print(out, "last level", last);
        }
    }
    out << "soak: level 1 left alone for " << o.longSeconds << " game seconds (nobody steers)\n" << std::flush;
    {
        engine::MemoryStore store;
        engine::Engine engine(SHAMBLE_ASSET_DIR);
        engine.setStore(&store);
        game::registerGame(engine);
        if (!engine.scenes().loadBuildList(error) || !engine.scenes().loadSceneNow("game", error))
            return err << "soak: " << error << "\n", 1;
        Sample first{}, last{};
        const double minute = 60;
        for (double t = minute; t <= o.longSeconds + 1e-9; t += minute) {
            Sample s = play(engine, t, false);
            (t == minute ? first : last) = s;
            if (static_cast<long>(t) % 600 == 0 || t == minute) {
                char what[64];
                std::snprintf(what, sizeof what, "minute up to %.0f s", t);
                print(out, what, s);
                out << std::flush;
            }
        }
        print(out, "first minute", first);
        print(out, "last minute", last);
    }
    return 0;
}

}  // namespace app
