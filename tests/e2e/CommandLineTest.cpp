#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/store/ProgressStore.h"
#include "support/RunBinary.h"
#include "support/TempAssets.h"

// The real binary, as a player or developer runs it.
namespace {

using testrun::readAll;

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;
    std::string out, err;
};

// `env` goes before the binary ("SHAMBLE_THREADS=3"); `out` is where stdout goes.
Outcome shamble(const std::string& args, const TempAssets& scratch, const std::string& env = "",
                const std::string& out = "") {
    const std::string stdoutFile = out.empty() ? scratch.root() + "/stdout" : out, err = scratch.root() + "/stderr";
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + env + " '" + std::string(SHAMBLE_BINARY) + "' " + args + " >'" +
                      stdoutFile + "' 2>'" + err + "'";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out.empty() ? readAll(stdoutFile) : "", readAll(err)};
}

std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A copy of the shipped assets with one text of a scene file replaced.
std::string assetsWith(const TempAssets& scratch, const std::string& scene, const std::string& from, const std::string& to) {
    const std::string dir = scratch.root() + "/assets";
    fs::copy(std::string(SHAMBLE_SOURCE_DIR) + "/assets", dir, fs::copy_options::recursive);
    const std::string file = dir + "/scenes/" + scene + ".json";
    std::string text = readAll(file);
    const size_t at = text.find(from);
    if (at == std::string::npos) return "";
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return dir;
}

}  // namespace

// What a designer may write into a scene does not stop the game at boot: a text
// longer than any file name is just text, an object named by a number is a fault
// of that scene's load, reported as such, also when --press looks for its buttons.
TEST(CommandLine, SceneDataNoFileNameCouldHoldBootsOrFailsWithItsFileNamed) {
    {
        SCOPED_TRACE("a 267-character text in the main menu");
        TempAssets scratch;
        const std::string assets = assetsWith(scratch, "main", "\"Free coins +20\"", "\"" + std::string(267, 'x') + "\"");
        ASSERT_FALSE(assets.empty());
        Outcome r = shamble("--headless --seconds 6 --report json --assets '" + assets + "' --data-dir '" +
                                scratch.root() + "/data'",
                            scratch);
        ASSERT_EQ(r.code, 0) << r.err;
        const nlohmann::json report = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_TRUE(report.is_object()) << r.out;
        EXPECT_EQ(report["scenes"], (nlohmann::json{"loading", "main"}));
    }
    {
        SCOPED_TRACE("an object of the main menu named 5, with --press");
        TempAssets scratch;
        const std::string assets = assetsWith(scratch, "main", "\"name\": \"Music\"", "\"name\": 5");
        ASSERT_FALSE(assets.empty());
        Outcome r = shamble("--headless --seconds 6 --report json --press /Canvas/BtnPlay@5 --assets '" + assets +
                                "' --data-dir '" + scratch.root() + "/data'",
                            scratch);
        EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(readAll(scratch.root() + "/data/shamble.log").find("main.json:6: /objects/0/name: name: expected a string"),
                  std::string::npos)
            << readAll(scratch.root() + "/data/shamble.log");
    }
}

// A tool that fails says so and exits non-zero: assets it cannot play, output it
// cannot write, a variable or option out of its range. None prints a table of
// nothing or quietly runs with another value.
TEST(CommandLine, FailuresAndValuesOutOfRangeAreErrorsNotQuietSubstitutes) {
    TempAssets scratch;
    const std::string empty = scratch.root() + "/empty";
    fs::create_directories(empty);
    const std::string headless = "--headless --scene loading --seconds 0.1 --data-dir '" + scratch.root() + "/data'";
    const std::string campaign = "balance --campaign --seeds 1 --levels 1 --seconds 10 --attempts 1 ";
    struct Case {
        std::string env, args, out;  // out: where stdout goes ("" a file of the test's)
        int code;
        std::string message;  // on stderr ("" none expected)
    } cases[] = {
        {"", "balance --campaign --assets /nonexistent", "", 2, "balance --campaign: --assets: no folder '/nonexistent'"},
        {"", campaign + "--assets '" + empty + "'", "", 1, "balance --campaign: cannot play the assets in " + empty + ": "},
        {"", campaign + "--json /dev/full", "", 1, "balance --campaign: cannot write /dev/full: No space left on device"},
        {"", "balance 1 1 10", "/dev/full", 1, "shamble: cannot write the output to stdout"},
        {"", headless + " --report json", "/dev/full", 1, "shamble: cannot write the output to stdout"},
        {"", "store list --data-dir '" + scratch.root() + "/data'", "/dev/full", 1, "cannot write the output"},
        {"SHAMBLE_THREADS=0", headless, "", 2, "shamble: SHAMBLE_THREADS: expected a whole number from 1 to 256, got '0'"},
        {"SHAMBLE_THREADS=-1", headless, "", 2, "SHAMBLE_THREADS: expected a whole number from 1 to 256, got '-1'"},
        {"SHAMBLE_THREADS=abc", headless, "", 2, "SHAMBLE_THREADS: expected a whole number from 1 to 256, got 'abc'"},
        {"SHAMBLE_THREADS=1000", headless, "", 2, "SHAMBLE_THREADS: expected a whole number from 1 to 256, got '1000'"},
        {"SHAMBLE_THREADS=1000", "soak 0 120", "", 2, "SHAMBLE_THREADS: expected a whole number from 1 to 256, got '1000'"},
        {"SHAMBLE_THREADS=", headless, "", 0, ""},
        {"", headless + " --frame-dt 0.3", "", 2, "--frame-dt: expected a number from 0.0001 to 0.25, got '0.3'"},
        {"", headless + " --frame-dt 0.25", "", 0, ""},
        {"", "soak 0 119", "", 2, "soak SECONDS: expected a number from 120 to 604800, got '119'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env + " shamble " + c.args + (c.out.empty() ? "" : " >" + c.out));
        Outcome r = shamble(c.args, scratch, c.env, c.out);
        EXPECT_EQ(r.code, c.code) << r.err;
        if (c.message.empty()) {
            EXPECT_EQ(r.err.find("shamble:"), std::string::npos) << r.err;
        } else {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
    }
    // A count in range is the count the run uses.
    Outcome three = shamble(headless + " --report json", scratch, "SHAMBLE_THREADS=3");
    ASSERT_EQ(three.code, 0) << three.err;
    EXPECT_EQ(nlohmann::json::parse(three.out, nullptr, false)["threads"], 3) << three.out;
}

// Looking at a damaged store says so and changes nothing; a game start then
// moves it aside, and that error is still in the log after the next start.
TEST(CommandLine, StoreGetOnADamagedFileFailsAndLeavesItWhereItIs) {
    TempAssets scratch;
    const std::string data = scratch.root() + "/data";
    fs::create_directories(data);
    // Another program's database in WAL mode: SQLite would make a -wal and -shm beside it to look.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((scratch.root() + "/other.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE notes(t TEXT)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string otherDatabase = readAll(scratch.root() + "/other.db");
    const std::string garbage = "this is not a database, but it is somebody's progress";
    for (const std::string& damaged : {otherDatabase, garbage}) {
        std::ofstream(data + "/progress.db", std::ios::binary | std::ios::trunc) << damaged;
        for (const char* command : {"store get level", "store list"}) {
            SCOPED_TRACE(command);
            Outcome r = shamble(std::string(command) + " --data-dir '" + data + "'", scratch);
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find(data + "/progress.db is damaged"), std::string::npos) << r.err;
            EXPECT_EQ(names(data), std::vector<std::string>{"progress.db"});
            EXPECT_TRUE(readAll(data + "/progress.db") == damaged) << "the file changed";
        }
    }
    // An absent store is an empty one, and looking does not create it.
    Outcome absent = shamble("store get level --data-dir '" + scratch.root() + "/none'", scratch);
    EXPECT_EQ(absent.code, 0);
    EXPECT_EQ(absent.out, "0\n");
    EXPECT_FALSE(fs::exists(scratch.root() + "/none"));

    const std::string start = "--headless --scene loading --seconds 0.1 --data-dir '" + data + "'";
    ASSERT_EQ(shamble(start, scratch).code, 0);
    EXPECT_NE(readAll(data + "/shamble.log").find("is damaged"), std::string::npos);
    ASSERT_EQ(shamble(start, scratch).code, 0);
    EXPECT_EQ(readAll(data + "/shamble.log").find("is damaged"), std::string::npos);
    EXPECT_NE(readAll(data + "/shamble.log.1").find("is damaged"), std::string::npos);
}

// While a game has the folder, the command line changes nothing behind its
// back (the game would put its own copy back), and a second game shows what
// is on disk without saving over it.
TEST(CommandLine, AFolderInUseByAGameIsNotWrittenByAnotherProcess) {
    TempAssets scratch;
    const std::string data = scratch.root() + "/data";
    auto game = engine::openProgressStore(data);
    game->setInts({{"coin", 52}, {"level", 2}});
    const std::string folder = " --data-dir '" + data + "'";

    for (const char* command : {"store set coin 999999", "store clear"}) {
        SCOPED_TRACE(command);
        Outcome r = shamble(command + folder, scratch);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("in use by another shamble process"), std::string::npos) << r.err;
    }
    Outcome list = shamble("store list" + folder, scratch);
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out, "coin 52\nlevel 2\n");

    Outcome second = shamble("--headless --scene game --seconds 0.5 --report json" + folder, scratch);
    ASSERT_EQ(second.code, 0) << second.err;
    nlohmann::json report = nlohmann::json::parse(second.out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << second.out;
    EXPECT_EQ(report["store"], (nlohmann::json{{"coin", 52}, {"level", 2}}));
    EXPECT_NE(readAll(data + "/shamble.log").find("will not be saved"), std::string::npos);

    game->setInt("coin", 53);
    game.reset();
    EXPECT_EQ(engine::openProgressStore(data)->all(),
              (std::vector<std::pair<std::string, int>>{{"coin", 53}, {"level", 2}}));
}

// The same seed plays the same level the same way: the reports match byte for
// byte, all but the wall time per frame, which is the machine's, not the game's.
TEST(CommandLine, SeededLevelRunsTwiceToTheSameReport) {
    TempAssets scratch;
    std::string reports[2];
    for (int i = 0; i < 2; ++i) {
        const std::string data = scratch.root() + "/data" + std::to_string(i);
        Outcome r = shamble("--headless --scene game --autoplay --seconds 120 --seed 7 --report json --data-dir '" + data +
                            "'",
                        scratch);
        ASSERT_EQ(r.code, 0) << r.err;
        nlohmann::json report = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(report.is_discarded()) << r.out;
        ASSERT_TRUE(report.contains("frameMs"));
        report.erase("frameMs");
        reports[i] = report.dump(1);
    }
    ASSERT_NE(reports[0].find("\"outcome\""), std::string::npos) << reports[0];
    EXPECT_EQ(reports[0], reports[1]);
}
