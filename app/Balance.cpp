#include "app/Balance.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/HeadlessRun.h"
#include "app/NumberArg.h"
#include "app/Options.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "game/level/AutoPlayer.h"
#include "game/registerGame.h"
#include "game/state/ProgressKeys.h"

namespace app {

std::optional<BalanceOptions> parseBalanceArgs(const std::vector<std::string>& args, std::string& error) {
    BalanceOptions b;
    if (args.size() > 4) {
        error = "balance: at most four arguments (SEEDS LAST_LEVEL SECONDS FIRST_LEVEL)";
        return std::nullopt;
    }
    if (args.size() > 0 && !parseNumberArg("balance SEEDS", args[0], 1, 1000, b.seeds, error)) return std::nullopt;
    if (args.size() > 1 && !parseNumberArg("balance LAST_LEVEL", args[1], 1, 10000, b.lastLevel, error))
        return std::nullopt;
    if (args.size() > 2 && !parseNumberArg("balance SECONDS", args[2], 10.0, kMaxSeconds, b.seconds, error))
        return std::nullopt;
    // The upper bound is the LAST_LEVEL read just before, or its default of 10, so this argument
    // has to be parsed after it: "5 20 60 30" is refused because 30 is above 20.
    if (args.size() > 3 && !parseNumberArg("balance FIRST_LEVEL", args[3], 1, b.lastLevel, b.firstLevel, error))
        return std::nullopt;
    return b;
}

int runBalance(const BalanceOptions& o, std::ostream& out, std::ostream& err) {
    engine::log::setStderrEnabled(false);
    out << "level | runs | won | lost | none | win rate | median win time (s)\n";
    out << "------|------|-----|------|------|----------|--------------------\n";
    for (int level = o.firstLevel; level <= o.lastLevel; ++level) {
        int won = 0, lost = 0, none = 0;
        std::vector<double> winTimes;
        for (int seed = 1; seed <= o.seeds; ++seed) {
            engine::random::seed(static_cast<unsigned long long>(level * 1000 + seed));
            engine::MemoryStore store;
            store.setInt(keys::level, level);
            engine::Engine engine(SHAMBLE_ASSET_DIR);
            engine.setStore(&store);
            game::registerGame(engine);
            game::enableAutoplay(engine);
            std::string error;
            if (!engine.scenes().loadBuildList(error)) {
                err << "balance: " << error << "\n";
                return 1;
            }
            Options run;
            run.headless = true;
            run.scene = "game";
            run.seconds = o.seconds;
            engine::LogCapture log;
            RunResult r = runHeadless(run, engine);
            // A level that does not start is no "none" to count: the table would be wrong.
            if (r.exitCode != 0) {
                std::string why = "exit status " + std::to_string(r.exitCode);
                for (const engine::LogEntry& e : log.entries())
                    if (e.level == engine::LogLevel::Error) why = e.message;
                err << "balance: level " << level << " seed " << seed << " did not start: " << why << "\n";
                return 1;
            }
            std::string outcome = r.report.value("outcome", "none");
            if (outcome == "won") {
                ++won;
                winTimes.push_back(r.report.value("outcomeTime", 0.0));
            } else if (outcome == "lost") {
                ++lost;
            } else {
                ++none;
            }
        }
        std::sort(winTimes.begin(), winTimes.end());
        char line[160];
        const int runs = won + lost + none;
        std::snprintf(line, sizeof line, "%5d | %4d | %3d | %4d | %4d | %7.0f%% | %s\n", level, runs, won, lost, none,
                      runs ? 100.0 * won / runs : 0.0,
                      winTimes.empty() ? "-" : std::to_string(static_cast<int>(winTimes[winTimes.size() / 2])).c_str());
        out << line << std::flush;
    }
    return 0;
}

}  // namespace app
