#include "app/Campaign.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>

#include "app/NumberArg.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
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
// How many types playSeed sums the life and attack upgrades over, numbered from 0.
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
    int failed = 0;             // attempts that could not start
    std::string why;            // the first one's reason
};

// The common start of shop and play. The engine gets the store's address, so the caller's store
// has to outlive the engine.
bool newEngine(engine::Engine& e, engine::MemoryStore& store, std::string& error) {
    e.setStore(&store);
    game::registerGame(e);
    return e.scenes().loadBuildList(error);
}

// The engine here is thrown away at the end, so purchases last only through what is written to the
// store. If the menu cannot be opened, the attempt still goes ahead with the upgrades already
// there.
void shop(engine::MemoryStore& store, const std::string& assets) {
    engine::Engine e(assets);
    std::string error;
    if (!newEngine(e, store, error) || !e.scenes().loadSceneNow(std::string(scenes::main), error)) {
        engine::log::error("campaign: cannot open the menu: " + error);
        return;
    }
    for (int i = 0; i < 3; ++i) e.tick(1.0f / 60);
    game::shopCheapestFirst(e);
}

// One attempt at the stored level; returns "won", "lost" or "none", with the outcome's
// time, or "" with the reason in `error` when the level cannot start.
std::string play(engine::MemoryStore& store, const std::string& assets, double seconds, double& when, std::string& error) {
    engine::Engine e(assets);
    if (!newEngine(e, store, error)) return "";
    game::enableAutoplay(e);
    if (!e.scenes().loadSceneNow(std::string(scenes::game), error)) return "";
    const LevelStats& stats = e.service<LevelStats>();
    while (e.time().frameTime < seconds && std::string_view(stats.outcome) == "none") e.tick(1.0f / 60);
    when = stats.outcomeTime;
    return stats.outcome;
}

// Takes a copy, so sorting leaves the caller's list as it was. An even count gives the upper
// middle value: 10, 20, 30, 40 gives 30. Empty gives 0, which is why runCampaign checks for no
// wins itself.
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
    auto text = [&](size_t& i, const char* what, std::string& into) {
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = args[i] + " needs " + what;
            return false;
        }
        into = args[++i];
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seeds") {
            if (!number(i, 1, 1000, o.seeds)) return std::nullopt;
        } else if (args[i] == "--first-seed") {
            if (!number(i, 1, 1000000, o.firstSeed)) return std::nullopt;
        } else if (args[i] == "--levels") {
            if (!number(i, 1, 100, o.levels)) return std::nullopt;
        } else if (args[i] == "--jobs") {
            if (!number(i, 1, 64, o.jobs)) return std::nullopt;
        } else if (args[i] == "--attempts") {
            if (!number(i, 1, 100, o.attempts)) return std::nullopt;
        } else if (args[i] == "--seconds") {
            if (!number(i, 10.0, 24.0 * 3600, o.seconds)) return std::nullopt;
        } else if (args[i] == "--json") {
            if (!text(i, "a file", o.jsonFile)) return std::nullopt;
        } else if (args[i] == "--assets") {
            if (!text(i, "a folder", o.assets)) return std::nullopt;
            if (!engine::isDirectory(o.assets)) {
                error = "balance --campaign: --assets: no folder '" + o.assets + "'";
                return std::nullopt;
            }
        } else {
            error = "balance --campaign: unknown option '" + args[i] + "'";
            return std::nullopt;
        }
    }
    return o;
}

namespace {
// One seed's campaign; the tallies hold this seed only.
void playSeed(const CampaignOptions& o, int seed, std::vector<LevelTally>& tally) {
    engine::MemoryStore store;
    store.setInt(keys::level, 1);
    for (int level = 1; level <= o.levels; ++level) {
        LevelTally& t = tally[static_cast<size_t>(level)];
        ++t.runs;
        t.coins += store.getInt(keys::coin);
        bool won = false;
        for (int attempt = 1; attempt <= o.attempts && !won; ++attempt) {
            engine::random::seed(static_cast<unsigned long long>(seed) * 100000 + static_cast<unsigned long long>(level * 100 + attempt));
            shop(store, o.assets);
            if (attempt == 1) {
                for (int type = 0; type < kTypes; ++type) {
                    t.life += store.getInt(keys::zombieLifeLevel(type));
                    t.atk += store.getInt(keys::zombieAtkLevel(type));
                }
                t.speed += store.getInt(keys::speedLevel);
            }
            ++t.attempts;
            double when = 0;
            std::string error;
            const std::string outcome = play(store, o.assets, o.seconds, when, error);
            if (outcome.empty()) {
                if (t.failed++ == 0) t.why = error;
            } else if (outcome == "won") {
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

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
// A seed's tally crosses the pipe from its process as JSON.
nlohmann::json toJson(const std::vector<LevelTally>& tally) {
    nlohmann::json j = nlohmann::json::array();
    for (const LevelTally& t : tally)
        j.push_back({t.runs, t.firstAttemptWins, t.won, t.lost, t.none, t.attempts, t.winTimes, t.coins, t.life, t.atk,
                     t.speed, t.failed, t.why});
    return j;
}

void addJson(const nlohmann::json& j, std::vector<LevelTally>& tally) {
    for (size_t i = 0; i < tally.size() && i < j.size(); ++i) {
        LevelTally& t = tally[i];
        const nlohmann::json& v = j[i];
        t.runs += v[0].get<int>();
        t.firstAttemptWins += v[1].get<int>();
        t.won += v[2].get<int>();
        t.lost += v[3].get<int>();
        t.none += v[4].get<int>();
        t.attempts += v[5].get<int>();
        for (double w : v[6]) t.winTimes.push_back(w);
        t.coins += v[7].get<double>();
        t.life += v[8].get<double>();
        t.atk += v[9].get<double>();
        t.speed += v[10].get<double>();
        if (t.failed == 0) t.why = v[12].get<std::string>();
        t.failed += v[11].get<int>();
    }
}
#endif

// Seeds share nothing, so each plays in a process of its own, a few at a time;
// the engine's generator and registries are per process, which keeps every
// seed's game exactly what it would be alone.
bool playSeedsInParallel(const CampaignOptions& o, std::vector<LevelTally>& tally) {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
    struct Child {
        pid_t pid;
        int fd;
    };
    std::vector<Child> running;
    int next = o.firstSeed;
    const int end = o.firstSeed + o.seeds;
    bool ok = true;
    auto reap = [&](Child c) {
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = ::read(c.fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
        ::close(c.fd);
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || j.is_discarded()) ok = false;
        else addJson(j, tally);
    };
    while (next < end || !running.empty()) {
        while (next < end && static_cast<int>(running.size()) < o.jobs) {
            int fds[2];
            if (::pipe(fds) != 0) return false;
            const pid_t pid = ::fork();
            if (pid < 0) return false;
            if (pid == 0) {
                ::close(fds[0]);
                std::vector<LevelTally> mine(tally.size());
                playSeed(o, next, mine);
                // A reason may quote a damaged file's bytes, which are not always UTF-8.
                const std::string text = toJson(mine).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                size_t done = 0;
                while (done < text.size()) {
                    const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
                    if (n <= 0) ::_exit(1);
                    done += static_cast<size_t>(n);
                }
                ::_exit(0);
            }
            ::close(fds[1]);
            running.push_back({pid, fds[0]});
            ++next;
        }
        reap(running.front());
        running.erase(running.begin());
    }
    return ok;
#else
    (void)o;
    (void)tally;
    return false;
#endif
}
}  // namespace

int runCampaign(const CampaignOptions& o, std::ostream& out, std::ostream& err) {
    engine::log::setStderrEnabled(false);
    {
        // Assets that cannot be played would give a table of nothing but unplayed levels.
        engine::MemoryStore store;
        engine::Engine e(o.assets);
        std::string error;
        if (!newEngine(e, store, error) || !e.scenes().loadSceneNow(std::string(scenes::main), error) ||
            !e.scenes().loadSceneNow(std::string(scenes::game), error)) {
            err << "balance --campaign: cannot play the assets in " << o.assets << ": " << error << "\n";
            return 1;
        }
    }
    std::vector<LevelTally> tally(static_cast<size_t>(o.levels) + 1);
    if (o.jobs <= 1 || !playSeedsInParallel(o, tally)) {
        tally.assign(tally.size(), LevelTally{});
        for (int seed = o.firstSeed; seed < o.firstSeed + o.seeds; ++seed) playSeed(o, seed, tally);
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
        const std::string text = nlohmann::json{{"mode", "campaign"}, {"seeds", o.seeds}, {"firstSeed", o.firstSeed}, {"secondsPerAttempt", o.seconds},
                                                {"attemptsPerLevel", o.attempts}, {"levels", levels}}.dump(2) + "\n";
        // Closed before the check: a full disk shows only when the buffer is written out.
        std::ofstream f(o.jsonFile, std::ios::binary | std::ios::trunc);
        f << text;
        f.close();
        if (!f) {
            err << "balance --campaign: cannot write " << o.jsonFile << ": " << std::strerror(errno) << "\n";
            return 1;
        }
    }
    int failed = 0;
    const std::string* why = nullptr;
    for (const LevelTally& t : tally) {
        failed += t.failed;
        if (!why && t.failed) why = &t.why;
    }
    if (failed) {
        err << "balance --campaign: " << failed << " attempt(s) could not start: " << *why << "\n";
        return 1;
    }
    return 0;
}

}  // namespace app
