#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunBinary.h"
#include "support/TempAssets.h"

namespace {

using testrun::readAll;
using testrun::kNoDisplay;

// The status is the child's exit code, or -1 when the shell did not exit normally, for example
// when a signal ended it.
struct RunOutput {
    int status = -1;
    std::string out;
};

// Runs the binary once and waits for it. The prefix goes between the environment settings and the
// binary, so it may hold further settings followed by a wrapper command. Both output streams land
// in one file, which the next run in the same folder overwrites; the text is therefore read before
// returning.
RunOutput shamble(const TempAssets& dir, const std::string& args, const std::string& prefix = "") {
    const std::string out = dir.root() + "/out.txt";
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " + prefix + " '" + std::string(SHAMBLE_BINARY) +
                      "' " + args + " --data-dir '" + dir.root() + "' >'" + out + "' 2>&1";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(out)};
}

nlohmann::json report(const RunOutput& r) {
    // The report is the run's last output: the JSON object from its first brace.
    size_t at = r.out.find("{\n");
    // With no brace found this parses "null", and with exceptions turned off broken JSON gives a
    // discarded value instead of throwing here. Looking up a key in the null value yields null, so
    // the equality checks fail in the ordinary way.
    return nlohmann::json::parse(at == std::string::npos ? std::string("null") : r.out.substr(at), nullptr, false);
}

}  // namespace

TEST(ScriptedRun, PressesAndKeysDriveTheWholeLoopHeadless) {
    {
        SCOPED_TRACE("Play from the menu");
        TempAssets dir;
        RunOutput r = shamble(dir, "--headless --report json --seconds 20 --ads none --press /Canvas/BtnPlay@3");
        ASSERT_EQ(r.status, 0) << r.out;
        nlohmann::json j = report(r);
        EXPECT_EQ(j["scene"], "game");
        EXPECT_EQ(j["scenes"], nlohmann::json({"loading", "main", "game"}));
        EXPECT_EQ(j["controls"]["paused"], false);
    }
    {
        SCOPED_TRACE("a life step bought in the menu");
        TempAssets dir;
        ASSERT_EQ(shamble(dir, "store set coin 25").status, 0);
        RunOutput r = shamble(dir, "--headless --report json --seconds 4 --ads none "
                             "--press /Canvas/Panel/PropertyUI/LifeRow/BtnUpgradeLife@2 --key Right@2.5");
        ASSERT_EQ(r.status, 0) << r.out;
        nlohmann::json m = report(r)["menu"];
        ASSERT_TRUE(m.is_object()) << r.out;
        EXPECT_EQ(m["coinText"], "15");
        EXPECT_EQ(m["zombieNum"], 1) << "Right browses the roster";
        EXPECT_EQ(m["lifeLevel"], 0) << "type 1 has its own levels";
        EXPECT_EQ(m["successText"], "Upgrade Success\xEF\xBC\x81");
        EXPECT_EQ(m["locked"], true) << "type 1 unlocks at level 2";
        EXPECT_EQ(m["unlockText"], "Unlock at the third level 2");
        EXPECT_EQ(m["levelText"], "Level 1");
        // The shipped shooter: life 70, attack 12.
        EXPECT_EQ(m["upgrades"]["life"], nlohmann::json({{"step", "0/10"}, {"effect", "Life 70 \u2192 77"}}));
        EXPECT_EQ(m["upgrades"]["atk"], nlohmann::json({{"step", "0/10"}, {"effect", "Attack 12 \u2192 13.2"}}));
        EXPECT_EQ(m["upgrades"]["speed"], nlohmann::json({{"step", "0/10"}, {"effect", "Speed 3.0 \u2192 3.3"}}));
    }
    {
        SCOPED_TRACE("an unlock is told once, across a restart");
        TempAssets dir;
        ASSERT_EQ(shamble(dir, "store set level 2").status, 0);  // as the first win leaves it
        nlohmann::json m = report(shamble(dir, "--headless --report json --seconds 2 --ads none"))["menu"];
        EXPECT_EQ(m["unlockNews"], "New zombie unlocked: Shooter");
        EXPECT_EQ(m["levelText"], "Level 2");
        m = report(shamble(dir, "--headless --report json --seconds 2 --ads none"))["menu"];
        EXPECT_EQ(m["unlockNews"], "");
    }
    {
        SCOPED_TRACE("a won level's figures, and its best kept over a slower replay");
        TempAssets dir;
        RunOutput r = shamble(dir, "--headless --report json --seconds 240 --scene game --seed 11 --autoplay --ads none");
        ASSERT_EQ(r.status, 0) << r.out;
        nlohmann::json j = report(r);
        ASSERT_EQ(j["outcome"], "won") << "the bot wins the first level on this seed";
        const nlohmann::json st = j["stats"];
        EXPECT_DOUBLE_EQ(st["best"].get<double>(), st["time"].get<double>());
        EXPECT_NEAR(st["time"].get<double>(), j["outcomeTime"].get<double>(), 0.1);
        EXPECT_EQ(st["kills"], j["counts"]["coinsEarned"]);
        EXPECT_EQ(st["coins"], st["kills"].get<int>() + 50);
        EXPECT_GT(st["bites"].get<int>(), 0);
        EXPECT_LE(st["bites"].get<int>(), j["counts"]["bites"].get<int>());
        EXPECT_FALSE(j.contains("hint"));
        const int bestMs = j["store"]["bestTime1"].get<int>();
        EXPECT_NEAR(bestMs, st["time"].get<double>() * 1000, 1);

        ASSERT_EQ(shamble(dir, "store set level 1").status, 0);
        ASSERT_EQ(shamble(dir, "store set bestTime1 " + std::to_string(bestMs - 5000)).status, 0);
        j = report(shamble(dir, "--headless --report json --seconds 240 --scene game --seed 11 --autoplay --ads none"));
        ASSERT_EQ(j["outcome"], "won");
        EXPECT_NEAR(j["stats"]["best"].get<double>(), (bestMs - 5000) / 1000.0, 1e-9);
        EXPECT_EQ(j["store"]["bestTime1"], bestMs - 5000);
    }
    {
        SCOPED_TRACE("a lost level's hint");
        TempAssets dir;
        ASSERT_EQ(shamble(dir, "store set level 7").status, 0);
        RunOutput r = shamble(dir, "--headless --report json --seconds 120 --scene game --seed 13 --ads none");
        ASSERT_EQ(r.status, 0) << r.out;
        nlohmann::json j = report(r);
        ASSERT_EQ(j["outcome"], "lost") << "a horde left standing at level 7 is eaten";
        EXPECT_EQ(j["hint"].get<std::string>().rfind("Bite more civilians before you fight: your horde was ", 0), 0u)
            << j["hint"];
        EXPECT_FALSE(j.contains("stats"));
    }
    {
        SCOPED_TRACE("Escape pauses the level and 1 heals");
        TempAssets dir;
        RunOutput r = shamble(dir, "--headless --report json --seconds 6 --scene game --ads none --key 1@1 --key Escape@2");
        ASSERT_EQ(r.status, 0) << r.out;
        nlohmann::json c = report(r)["controls"];
        EXPECT_EQ(c["paused"], true);
        EXPECT_EQ(c["skills"]["heal"]["ready"], false);
        const float fill = c["skills"]["heal"]["fill"].get<float>();
        EXPECT_GT(fill, 0.5f);
        EXPECT_LT(fill, 1.0f) << "the lock ran for the second before the pause, then froze";
        EXPECT_EQ(c["skills"]["addZombie"]["ready"], true);
    }
    {
        SCOPED_TRACE("Escape again resumes");
        TempAssets dir;
        RunOutput r = shamble(dir, "--headless --report json --seconds 3 --scene game --ads none --key Escape@1 --key Escape@2");
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(report(r)["controls"]["paused"], false);
        // A third opens the pause screen again, and its Resume does not take the same press.
        r = shamble(dir, "--headless --report json --seconds 4 --scene game --ads none --key Escape@1 --key Escape@2 --key Escape@3");
        EXPECT_EQ(report(r)["controls"]["paused"], true);
    }
    {
        SCOPED_TRACE("coming back from another window finds the level paused");
        TempAssets dir;
        RunOutput r = shamble(dir, "--headless --report json --seconds 3 --scene game --ads none --key FocusLost@1");
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(report(r)["controls"]["paused"], true);
    }
}

// M is a documented control: from a script it mutes, stores it and shows the icon,
// in the menu and in the level alike; the next run starts muted.
TEST(ScriptedRun, MKeyMutesStoresItAndShowsTheIcon) {
    TempAssets dir;
    RunOutput r = shamble(dir, "--headless --report json --seconds 3 --ads none --key m@1");
    ASSERT_EQ(r.status, 0) << r.out;
    nlohmann::json j = report(r);
    ASSERT_TRUE(j.is_object()) << r.out;
    EXPECT_EQ(j["settings"]["muted"], true);
    EXPECT_EQ(j["settings"]["muteIcon"], true);
    r = shamble(dir, "--headless --report json --seconds 2 --scene game --ads none");
    j = report(r);
    EXPECT_EQ(j["store"]["muted"], 1);
    EXPECT_EQ(j["controls"]["muted"], true);
    EXPECT_EQ(j["controls"]["muteIcon"], true);
    r = shamble(dir, "--headless --report json --seconds 2 --scene game --ads none --key M@1");
    j = report(r);
    EXPECT_EQ(j["controls"]["muted"], false);
    EXPECT_EQ(j["controls"]["muteIcon"], false);
}

TEST(ScriptedRun, APathThatNamesNoButtonInAnySceneIsAnErrorAtStart) {
    TempAssets dir;
    // In turn: two paths that lead to no button, a path without its leading slash, a press without
    // a time, an unknown key name and a time that is not a number.
    for (const char* bad : {"--press /Canvas/Nope@1", "--press /Canvas/Win@1", "--press Canvas/BtnPlay@1",
                            "--press /Canvas/BtnPlay", "--key Hyper@1", "--key Escape@soon"}) {
        SCOPED_TRACE(bad);
        RunOutput r = shamble(dir, std::string("--headless --seconds 1 ") + bad);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find("--"), std::string::npos) << r.out;
    }
    // A button of a scene loaded later is fine at start.
    EXPECT_EQ(shamble(dir, "--headless --seconds 1 --press /Canvas/Pause/BtnMain@5").status, 0);
}

// The window build, under Xvfb, played by script: boot through the loading bar, buy
// a life step, Play, pause, back to the menu; the menu and the pause screen are
// checked on their screenshots for their buttons.
TEST(ScriptedRun, TheWholeLoopInTheWindow) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    TempAssets dir;
    ASSERT_EQ(shamble(dir, "store set coin 100").status, 0);
    const std::string args =
        "--size 1280x720 --ads none --seconds 7.5 "
        "--press /Canvas/Panel/PropertyUI/LifeRow/BtnUpgradeLife@1.2 --key F12@2 "
        "--press /Canvas/BtnPlay@2.5 --key Escape@4 --key F12@4.6 --press /Canvas/Pause/BtnMain@5.2";
    RunOutput r = shamble(dir, args, "SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1280x720x24'");
    if (r.status == kNoDisplay) GTEST_SKIP() << "no OpenGL ES context:\n" << r.out;
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string log = readAll(dir.root() + "/shamble.log");
    const size_t game = log.find("scene 'game' loaded"), back = log.rfind("scene 'main' loaded");
    ASSERT_NE(game, std::string::npos) << log;
    EXPECT_GT(back, game) << "back in the menu after the level:\n" << log;
    EXPECT_EQ(shamble(dir, "store get zombieLifeLevel0").out, "1\n");
    EXPECT_EQ(shamble(dir, "store get coin").out, "90\n");

    std::vector<std::string> shots;
    for (const auto& e : std::filesystem::directory_iterator(dir.root() + "/screenshots")) shots.push_back(e.path());
    std::sort(shots.begin(), shots.end());
    ASSERT_EQ(shots.size(), 2u) << log;

    // Share of button-green pixels (the buttons' face) in a screen rect.
    auto green = [](const unsigned char* px, int w, int x0, int y0, int x1, int y1) {
        int n = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) {
                const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
                n += p[1] > 110 && p[1] > p[0] + 30 && p[1] > p[2] + 30;
            }
        return static_cast<double>(n) / all;
    };
    // The same face under the grey of a button that looks unavailable.
    auto dimGreen = [](const unsigned char* px, int w, int x0, int y0, int x1, int y1) {
        int n = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) {
                const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
                n += p[1] > 40 && p[1] <= 110 && p[1] > p[0] + 12 && p[1] > p[2] + 12;
            }
        return static_cast<double>(n) / all;
    };
    struct Spot {
        const char* what;
        int x0, y0, x1, y1;
    };
    const Spot menu[] = {{"Play", 860, 620, 1080, 670}, {"life upgrade", 1070, 215, 1220, 255},
                         {"previous", 95, 320, 145, 380}};
    const Spot freeCoins{"free coins", 1050, 92, 1240, 128};
    const Spot pause[] = {{"Resume", 520, 300, 760, 340}, {"Restart", 520, 380, 760, 420}, {"Main menu", 520, 460, 760, 500}};
    for (int i = 0; i < 2; ++i) {
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(shots[static_cast<size_t>(i)].c_str(), &w, &h, &n, 3);
        ASSERT_NE(px, nullptr) << shots[static_cast<size_t>(i)];
        ASSERT_EQ(w, 1280);
        ASSERT_EQ(h, 720);
        const Spot* spots = i == 0 ? menu : pause;
        const size_t count = i == 0 ? std::size(menu) : std::size(pause);
        for (size_t k = 0; k < count; ++k)
            EXPECT_GT(green(px, w, spots[k].x0, spots[k].y0, spots[k].x1, spots[k].y1), 0.4)
                << (i == 0 ? "menu: " : "pause screen: ") << spots[k].what << " button missing in " << shots[static_cast<size_t>(i)];
        // No provider ever loads a video: the free-coins button is there, but looks unavailable.
        if (i == 0) {
            EXPECT_LT(green(px, w, freeCoins.x0, freeCoins.y0, freeCoins.x1, freeCoins.y1), 0.1) << "free coins not dimmed";
            EXPECT_GT(dimGreen(px, w, freeCoins.x0, freeCoins.y0, freeCoins.x1, freeCoins.y1), 0.4) << "free coins missing";
        }
        // The pause screen dims the level around its panel.
        if (i == 1) {
            EXPECT_LT(green(px, w, 0, 0, 300, 300), 0.2);
        }
        stbi_image_free(px);
    }
}
