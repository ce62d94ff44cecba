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

Outcome shamble(const std::string& args, const TempAssets& scratch) {
    const std::string out = scratch.root() + "/stdout", err = scratch.root() + "/stderr";
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 '" + std::string(SHAMBLE_BINARY) + "' " + args + " >'" + out +
                      "' 2>'" + err + "'";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(out), readAll(err)};
}

std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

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
