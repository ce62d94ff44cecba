#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/RunBinary.h"
#include "support/TempAssets.h"

namespace {

using testrun::readAll;

// Our assets with a small scene: two buttons bound to the ad controller's
// LoadRewardedAd and RequestRewarded over a magenta clear colour; the rewarded
// unit loads at once, runs 30 s and may be closed after half a second.
void writeAssets(const TempAssets& dir) {
    namespace fs = std::filesystem;
    const fs::path real = fs::path(SHAMBLE_SOURCE_DIR) / "assets";
    for (const char* sub : {"models", "textures", "anim", "sounds"}) fs::create_directory_symlink(real / sub, fs::path(dir.root()) / sub);
    dir.resource("KavixAds", R"({"name": "KavixAds", "components": [{"type": "KavixAdsScript",
        "ZovrinInterstitial": ["e2e-interstitial"], "ZovrinRewarded": ["e2e-rewarded"]}]})");
    dir.write("ads/e2e-rewarded.json", R"({"fill": true, "latency": 0.1, "countdown": 30, "closeAfter": 0.5,
        "art": "ad_reward", "headline": "Grow the biggest horde"})");
    dir.write("ads/e2e-interstitial.json", R"({"fill": false, "latency": 0.1, "countdown": 5})");
    // The buttons ask with no reward, so the cap's skip wait is the one that counts.
    dir.write("ads/house-policy.json", R"({"unaskedEvery": 180, "skipAfter": 0.5})");
    // Named as the boot scene that makes the kept ad controller, so this scene holds it and its buttons reach it.
    dir.scene("build", R"({"scenes": ["loading"]})");
    dir.scene("loading", R"({"name": "loading", "objects": [
      {"template": "KavixAds"},
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 7, -11], "rotation": [30, 0, 0],
       "components": [{"type": "Camera", "clearColor": "#FF00FF"}]},
      {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [640, 360]}], "children": [
        {"name": "Load", "components": [
          {"type": "UiRect", "anchorMin": [0.1, 0.25], "anchorMax": [0.45, 0.75], "sizeDelta": [0, 0]},
          {"type": "Button", "target": "/KavixAds", "handler": "KavixAdsScript.LoadRewardedAd",
           "normalSprite": "ui_button"}]},
        {"name": "Show", "components": [
          {"type": "UiRect", "anchorMin": [0.55, 0.25], "anchorMax": [0.9, 0.75], "sizeDelta": [0, 0]},
          {"type": "Button", "target": "/KavixAds", "handler": "KavixAdsScript.RequestRewarded",
           "normalSprite": "ui_button"}]}]}]})");
}

// Under Xvfb: load an advert, wait for it, tap show, photograph the
// screen, tap the close button long before the countdown ends, let the game run
// on, quit. Each step waits for the log line that says the previous one happened.
const char* kScript = R"(#!/bin/sh
set -u
cd "$1"
wait_for() { i=0; while ! grep -q "$1" run.log; do i=$((i+1)); [ $i -gt 300 ] && { echo "timed out waiting for: $1" >>run.log; kill $pid; exit 1; }; sleep 0.1; done; }
# Taps again each second until the log shows it took: a slow first frame may miss a tap.
tap_until() { i=0; while ! grep -q "$3" run.log; do i=$((i+1)); [ $i -gt 30 ] && { echo "no effect of tapping $1,$2: $3" >>run.log; kill $pid; exit 1; }; xdotool mousemove $1 $2 click 1; sleep 1; done; }
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "$2" --assets "$1" --data-dir "$1/data" --size 640x360 >run.log 2>&1 &
pid=$!
wait_for "window: OpenGL ES"
tap_until 170 180 "ads: 'e2e-rewarded' loaded"
tap_until 460 180 "window: an advert covers the game"
wait_for "HandleRewardedAdOpening event received"
sleep 0.6
import -window root shot.png
tap_until 611 29 "window: the advert closed"
sleep 0.3
kill -TERM $pid
wait $pid
)";

}  // namespace

TEST(AdvertWindow, AShownAdvertCoversTheGameStopsItsClockAndPaysNothingWhenClosedEarly) {
    if (std::system("command -v xvfb-run xdotool import >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs xvfb-run, xdotool and ImageMagick's import";
    TempAssets dir;
    writeAssets(dir);
    // The button asks without a reward: unasked adverts wait for a player past the first level.
    ASSERT_EQ(std::system(("'" + std::string(SHAMBLE_BINARY) + "' store set level 2 --data-dir '" + dir.root() +
                           "/data' >/dev/null 2>&1").c_str()),
              0);
    const std::string script = dir.root() + "/drive.sh";
    std::ofstream(script) << kScript;
    const std::string cmd = "xvfb-run -a -s '-screen 0 640x360x24' sh '" + script + "' '" + dir.root() + "' '" +
                            SHAMBLE_BINARY + "'";
    int status = std::system(cmd.c_str());
    const std::string log = readAll(dir.root() + "/run.log");
    if (log.find("no OpenGL ES") != std::string::npos) GTEST_SKIP() << log;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;

    // The game's clock stood still from the moment the advert covered it until it closed.
    std::smatch covers, closed;
    ASSERT_TRUE(std::regex_search(log, covers, std::regex("covers the game at game time ([0-9.]+) s"))) << log;
    ASSERT_TRUE(std::regex_search(log, closed, std::regex("advert closed at game time ([0-9.]+) s"))) << log;
    EXPECT_GT(std::stod(covers[1]), 0);
    EXPECT_EQ(covers[1].str(), closed[1].str());

    // Closed early: no reward reached the store.
    EXPECT_EQ(log.find("\n0\n"), std::string::npos);
    const std::string list = dir.root() + "/store.txt";
    std::system(("'" + std::string(SHAMBLE_BINARY) + "' store list --data-dir '" + dir.root() + "/data' >'" + list +
                 "' 2>&1").c_str());
    const std::string stored = readAll(list);
    EXPECT_EQ(stored.find("playerMoney"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("coin"), std::string::npos) << stored;

    // The screenshot: the card everywhere, the scene nowhere.
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load((dir.root() + "/shot.png").c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr) << log;
    int magenta = 0, card = 0, coinGold = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
            magenta += p[0] > 200 && p[1] < 60 && p[2] > 200;
            card += p[0] < 16 && p[1] < 18 && p[2] < 24;
            coinGold += p[0] > 220 && p[1] > 170 && p[1] < 225 && p[2] < 90;
        }
    stbi_image_free(px);
    EXPECT_EQ(magenta, 0) << "the scene shows through";
    EXPECT_GT(card, w * h / 20) << "no card background";
    EXPECT_GT(coinGold, 100) << "the advert's art is missing";
}
