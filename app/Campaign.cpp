#include "app/Campaign.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/NumberArg.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "game/level/AutoPlayer.h"
#include "game/level/LevelStats.h"
#include "game/menu/AutoShopper.h"
#include "game/registerGame.h"
#include "game/state/ProgressKeys.h"
#include "game/state/SceneNames.h"

namespace app {

namespace {
constexpr int kTypes = 5;

struct LevelTally {
    int runs = 0;               // seeds whose campaign reached the level
    int firstAttemptWins = 0;
    int won = 0;                // seeds that won it at some attempt
    int lost = 0, none = 0;     // attempts that ended so
    int attempts = 0;           // attempts of the seeds that reached it
    std::vector<double> winTimes;
    double coins = 0;           // at the level's start, before shopping
    double life = 0, atk = 0, speed = 0;  // upgrade steps bought by then, summed over types
};

bool newEngine(engine::Engine& e, engine::MemoryStore& store, std::string& error) {
    e.setStore(&store);
    game::registerGame(e);
    return e.scenes().loadBuildList(error);
}

void shop(engine::MemoryStore& store) {
    engine::Engine e(SHAMBLE_ASSET_DIR);
    std::string error;
    if (!newEngine(e, store, error) || !e.scenes().loadSceneNow(std::string(scenes::main), error)) {
        engine::log::error("campaign: cannot open the menu: " + error);
        return;
    }
    for (int i = 0; i < 3; ++i) e.tick(1.0f / 60);
    game::shopCheapestFirst(e);
}

// One attempt at the stored level; returns "won", "lost" or "none", with the outcome's time.
std::string play(engine::MemoryStore& store, double seconds, double& when) {
    engine::Engine e(SHAMBLE_ASSET_DIR);
    std::string error;
    if (!newEngine(e, store, error)) return "none";
    game::enableAutoplay(e);
    if (!e.scenes().loadSceneNow(std::string(scenes::game), error)) {
        engine::log::error("campaign: cannot start the level: " + error);
        return "none";
    }
    const LevelStats& stats = e.service<LevelStats>();
    while (e.time().frameTime < seconds && std::string_view(stats.outcome) == "none") e.tick(1.0f / 60);
    when = stats.outcomeTime;
    return stats.outcome;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}  // namespace

std::optional<CampaignOptions> parseCampaignArgs(const std::vector<std::string>& args, std::string& error) {
    CampaignOptions o;
    auto number = [&](size_t& i, auto low, auto high, auto& into) {
        if (i + 1 >= args.size()) {
            error = args[i] + " needs a value";
            return false;
        }
        ++i;
        return parseNumberArg(args[i - 1], args[i], low, high, into, error);
    };
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seeds") {
            if (!number(i, 1, 1000, o.seeds)) return std::nullopt;
        } else if (args[i] == "--levels") {
            if (!number(i, 1, 100, o.levels)) return std::nullopt;
        } else if (args[i] == "--attempts") {
            if (!number(i, 1, 100, o.attempts)) return std::nullopt;
        } else if (args[i] == "--seconds") {
            if (!number(i, 10.0, 24.0 * 3600, o.seconds)) return std::nullopt;
        } else if (args[i] == "--json") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "--json needs a file";
                return std::nullopt;
            }
            o.jsonFile = args[++i];
        } else {
            error = "balance --campaign: unknown option '" + args[i] + "'";
            return std::nullopt;
        }
    }
    return o;
}

int runCampaign(const CampaignOptions& o, std::ostream& out) {
    engine::log::setStderrEnabled(false);
    std::vector<LevelTally> tally(static_cast<size_t>(o.levels) + 1);
    for (int seed = 1; seed <= o.seeds; ++seed) {
        engine::MemoryStore store;
        store.setInt(keys::level, 1);
        for (int level = 1; level <= o.levels; ++level) {
            LevelTally& t = tally[static_cast<size_t>(level)];
            ++t.runs;
            t.coins += store.getInt(keys::coin);
            bool won = false;
            for (int attempt = 1; attempt <= o.attempts && !won; ++attempt) {
                engine::random::seed(static_cast<unsigned long long>(seed * 100000 + level * 100 + attempt));
                shop(store);
                if (attempt == 1) {
                    for (int type = 0; type < kTypes; ++type) {
                        t.life += store.getInt(keys::zombieLifeLevel(type));
                        t.atk += store.getInt(keys::zombieAtkLevel(type));
                    }
                    t.speed += store.getInt(keys::speedLevel);
                }
                ++t.attempts;
                double when = 0;
                const std::string outcome = play(store, o.seconds, when);
                if (outcome == "won") {
                    won = true;
                    ++t.won;
                    if (attempt == 1) ++t.firstAttemptWins;
                    t.winTimes.push_back(when);
                } else if (outcome == "lost") {
                    ++t.lost;
                } else {
                    ++t.none;
                }
            }
            if (!won) break;  // stuck: this seed's campaign ends here
        }
    }

    nlohmann::json levels = nlohmann::json::array();
    out << "level | runs | 1st-try wins | won | lost | none | win rate | median win (s) | attempts | coins | life/atk/speed\n";
    out << "------|------|--------------|-----|------|------|----------|----------------|----------|-------|---------------\n";
    for (int level = 1; level <= o.levels; ++level) {
        const LevelTally& t = tally[static_cast<size_t>(level)];
        const double runs = t.runs ? t.runs : 1;
        const double rate = t.runs ? static_cast<double>(t.firstAttemptWins) / t.runs : 0;
        char line[200];
        std::snprintf(line, sizeof line, "%5d | %4d | %12d | %3d | %4d | %4d | %7.0f%% | %14s | %8.2f | %5.0f | %.1f/%.1f/%.1f\n",
                      level, t.runs, t.firstAttemptWins, t.won, t.lost, t.none, 100 * rate,
                      t.winTimes.empty() ? "-" : std::to_string(static_cast<int>(median(t.winTimes))).c_str(),
                      t.attempts / runs, t.coins / runs, t.life / runs, t.atk / runs, t.speed / runs);
        out << line;
        levels.push_back({{"level", level},
                          {"runs", t.runs},
                          {"firstAttemptWins", t.firstAttemptWins},
                          {"won", t.won},
                          {"lost", t.lost},
                          {"none", t.none},
                          {"winRate", rate},
                          {"medianWinTime", t.winTimes.empty() ? nlohmann::json(nullptr) : nlohmann::json(median(t.winTimes))},
                          {"meanAttempts", t.attempts / runs},
                          {"coins", t.coins / runs},
                          {"upgrades", {{"life", t.life / runs}, {"atk", t.atk / runs}, {"speed", t.speed / runs}}}});
    }
    out << std::flush;
    if (!o.jsonFile.empty()) {
        std::ofstream f(o.jsonFile);
        f << nlohmann::json{{"mode", "campaign"}, {"seeds", o.seeds}, {"secondsPerAttempt", o.seconds},
                            {"attemptsPerLevel", o.attempts}, {"levels", levels}}.dump(2)
          << "\n";
        if (!f) {
            out << "shamble: cannot write " << o.jsonFile << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace app
