#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/RunBinary.h"
#include "support/TempAssets.h"

// Every screen a player reaches, on every screen shape from an upright phone to a wide
// monitor, booted and driven headless through the real scenes: each button a press can
// reach is wholly on screen (and inside the safe area), its touch area is at least
// 44 CSS px each way, and no two touch areas overlap.

namespace {

struct Shape {
    int width, height;
    float ratio;
    const char* safeArea = nullptr;  // --safe-area, window pixels
};

const Shape kShapes[] = {
    {1170, 2532, 3}, {2532, 1170, 3}, {1640, 2360, 2}, {1024, 768, 1},
    {1280, 1024, 1}, {1280, 720, 1},  {2560, 1080, 1}, {1080, 1080, 1},
    // The narrowest phones, 9:21, both ways.
    {1080, 2520, 3}, {2520, 1080, 3},
    // A phone's notch and home bar, upright and sideways.
    {1170, 2532, 3, "0,141,0,102"},   {2532, 1170, 3, "141,0,141,63"},
};

struct Screen {
    const char* name;
    std::string args;
    const char* storedLevel;   // the store's level before the run, or none
    const char* mustShow;      // a button that proves the run got there
    const char* outcome;       // the level's outcome at the end, or none
};

const Screen kScreens[] = {
    {"menu", "--seconds 4", nullptr, "/Canvas/BtnPlay", nullptr},
    {"crate screen", "--seconds 5 --press /Canvas/BtnCrates@3", nullptr, "/Canvas/Crates/Choose/Crate2", nullptr},
    {"settings", "--seconds 5 --press /Canvas/BtnSettings@3", nullptr, "/Canvas/Settings/Window/BtnBack", nullptr},
    {"level", "--seconds 6 --press /Canvas/BtnPlay@3", nullptr, "/Canvas/BtnRecover", "none"},
    {"pause panel", "--seconds 7 --press /Canvas/BtnPlay@3 --key Escape@6", nullptr, "/Canvas/Pause/BtnResume", "none"},
    // The bot wins level 1 on seed 2 in under a minute; the panel then waits.
    {"win panel", "--seconds 120 --scene game --seed 2 --autoplay", nullptr, "/Canvas/Win/BtnNext", "won"},
    // Level 7 with nobody steering is lost in half a minute.
    {"loss panel", "--seconds 90 --scene game --seed 13", "7", "/Canvas/Lose/BtnRestart", "lost"},
};

nlohmann::json run(const TempAssets& dir, const std::string& args, int& status) {
    const std::string out = dir.root() + "/out.txt";
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy '" + std::string(SHAMBLE_BINARY) + "' " + args +
                            " --data-dir '" + dir.root() + "' >'" + out + "' 2>/dev/null";
    const int s = std::system(cmd.c_str());
    status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    const std::string text = testrun::readAll(out);
    const size_t at = text.find('{');
    return nlohmann::json::parse(at == std::string::npos ? std::string("null") : text.substr(at), nullptr, false);
}

struct Box {
    double x, y, w, h;
};
Box box(const nlohmann::json& xywh) { return {xywh[0], xywh[1], xywh[2], xywh[3]}; }
bool overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void checkScreen(const Screen& screen) {
    for (const Shape& shape : kShapes) {
        std::string size = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        SCOPED_TRACE(std::string(screen.name) + " at " + size + " ratio " + std::to_string(shape.ratio) +
                     (shape.safeArea ? std::string(" safe area ") + shape.safeArea : ""));
        TempAssets dir;
        int status = -1;
        if (screen.storedLevel) {
            run(dir, std::string("store set level ") + screen.storedLevel, status);
            ASSERT_EQ(status, 0);
        }
        std::string args = "--headless --report json --ads none --size " + size + " --pixel-ratio " +
                           std::to_string(shape.ratio) + " " + screen.args;
        if (shape.safeArea) args += std::string(" --safe-area ") + shape.safeArea;
        const nlohmann::json r = run(dir, args, status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(r.is_object() && r.contains("ui") && r.contains("window"));
        EXPECT_EQ(r["window"]["width"], shape.width);
        EXPECT_EQ(r["window"]["height"], shape.height);
        EXPECT_FLOAT_EQ(r["window"]["pixelRatio"].get<float>(), shape.ratio);
        if (screen.outcome) {
            EXPECT_EQ(r["outcome"], screen.outcome);
        }

        double safe[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) safe[k] = r["window"]["safeArea"][k];
        const double least = 44.0 * shape.ratio - 0.01;
        bool shown = false;
        std::vector<std::pair<std::string, Box>> touches;
        for (const auto& b : r["ui"]) {
            const std::string path = b["path"];
            shown = shown || path == screen.mustShow;
            const Box drawn = box(b["rect"]);
            EXPECT_GE(b["visible"].get<double>(), 0.999) << path << " is cut off";
            EXPECT_GE(drawn.x, safe[0] - 0.5) << path << " under the left inset";
            EXPECT_GE(drawn.y, safe[1] - 0.5) << path << " under the top inset";
            EXPECT_LE(drawn.x + drawn.w, shape.width - safe[2] + 0.5) << path << " under the right inset";
            EXPECT_LE(drawn.y + drawn.h, shape.height - safe[3] + 0.5) << path << " under the bottom inset";
            EXPECT_GE(b["touch"][0].get<double>(), least) << path << " touch area too narrow";
            EXPECT_GE(b["touch"][1].get<double>(), least) << path << " touch area too low";
            touches.push_back({path, {b["touchAt"][0], b["touchAt"][1], b["touch"][0], b["touch"][1]}});
        }
        EXPECT_TRUE(shown) << screen.mustShow << " is not among the buttons a press can reach";
        for (size_t i = 0; i < touches.size(); ++i)
            for (size_t j = i + 1; j < touches.size(); ++j)
                EXPECT_FALSE(overlap(touches[i].second, touches[j].second))
                    << touches[i].first << " and " << touches[j].first << " share touch area";
    }
}

}  // namespace

class ScreenShape : public ::testing::TestWithParam<size_t> {};

TEST_P(ScreenShape, EveryButtonFitsAndTakesAThumbWithoutOverlap) { checkScreen(kScreens[GetParam()]); }

INSTANTIATE_TEST_SUITE_P(Screens, ScreenShape, ::testing::Range<size_t>(0, std::size(kScreens)),
                         [](const ::testing::TestParamInfo<size_t>& screen) {
                             std::string n = kScreens[screen.param].name;
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });
