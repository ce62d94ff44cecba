#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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

// Looking at a damaged store says so and changes nothing; a game start then
// moves it aside, and that error is still in the log after the next start.
TEST(CommandLine, StoreGetOnADamagedFileFailsAndLeavesItWhereItIs) {
    TempAssets scratch;
    const std::string data = scratch.root() + "/data";
    fs::create_directories(data);
    const std::string garbage = "this is not a database, but it is somebody's progress";
    std::ofstream(data + "/progress.db", std::ios::binary) << garbage;

    for (const char* command : {"store get level", "store list"}) {
        SCOPED_TRACE(command);
        Outcome r = shamble(std::string(command) + " --data-dir '" + data + "'", scratch);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(data + "/progress.db is damaged"), std::string::npos) << r.err;
        EXPECT_EQ(names(data), std::vector<std::string>{"progress.db"});
        EXPECT_EQ(readAll(data + "/progress.db"), garbage);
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
