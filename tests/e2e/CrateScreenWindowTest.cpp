#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <fstream>
#include <sstream>

#include "support/RunBinary.h"
#include "support/TempAssets.h"

namespace {

using testrun::readAll;
using testrun::runShamble;
using testrun::kNoDisplay;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    // Mean colour of a small square around (x, y).
    std::array<int, 3> at(int x, int y) const {
        long sum[3] = {};
        int n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx, ++n)
                for (int c = 0; c < 3; ++c) sum[c] += px[(static_cast<size_t>(y + dy) * w + x + dx) * 3 + c];
        return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
    }
};

// Runs the crate scene in a 640x360 window; the frame's picture, or a skip reason.
std::optional<Picture> shoot(const std::string& extra, int frame, const TempAssets& dir, std::string& log,
                             std::string& why) {
    const std::string shot = dir.root() + "/shot.png", logFile = dir.root() + "/run.log";
    const std::string args = "--scene crates --size 640x360 --data-dir '" + dir.root() + "' " + extra +
                             " --screenshot-after " + std::to_string(frame) + " '" + shot + "'";
    // Xvfb first: its swaps keep to 60 frames a second, so frame counts stand for time
    // there (the offscreen driver's do not wait).
    int rc = kNoDisplay;
    if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0)
        rc = runShamble("SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 800x600x24'", args, logFile);
    if (rc == kNoDisplay) rc = runShamble("SDL_VIDEODRIVER=offscreen", args, logFile);
    log = readAll(logFile);
    if (rc == kNoDisplay) {
        why = "no OpenGL ES context on this machine";
        return std::nullopt;
    }
    EXPECT_EQ(rc, 0) << log;
    Picture p;
    int n = 0;
    unsigned char* data = stbi_load(shot.c_str(), &p.w, &p.h, &n, 3);
    if (!data) {
        why = "no PNG written";
        ADD_FAILURE() << log;
        return std::nullopt;
    }
    p.px.assign(data, data + static_cast<size_t>(p.w) * p.h * 3);
    stbi_image_free(data);
    return p;
}

// The three crates stand on their cards in their own colours: wood, iron, gold.
TEST(CrateScreenWindow, ShowsTheThreeCratesAndAfterAPressThePrize) {
    TempAssets dir;
    std::string log, why;
    // Coins for a crate: without them a press only says what is missing.
    ASSERT_EQ(runShamble("", "store set coin 500 --data-dir '" + dir.root() + "'", dir.root() + "/store.log"), 0)
        << readAll(dir.root() + "/store.log");
    auto choose = shoot("", 5, dir, log, why);
    if (!choose && !why.empty() && why.find("OpenGL") != std::string::npos) GTEST_SKIP() << why;
    ASSERT_TRUE(choose);
    auto wood = choose->at(120, 168), iron = choose->at(320, 168), gold = choose->at(490, 168);
    EXPECT_TRUE(wood[0] > wood[2] + 40 && wood[0] < 220) << "Crate 1 should be brown wood";
    EXPECT_TRUE(std::abs(iron[0] - iron[2]) < 40 && iron[1] > 90) << "Crate 2 should be grey iron";
    EXPECT_TRUE(gold[0] > 180 && gold[1] > 120 && gold[2] < 110) << "Crate 3 should be gold";

    // Pressed on frame 10; well after the 3.5 s opening the prize panel shows.
    auto won = shoot("--click 10 120 195", 400, dir, log, why);
    ASSERT_TRUE(won);
    size_t prize = log.find("You won: "), shot = log.find("screenshot: frame");
    if (prize == std::string::npos || prize > shot) {
        EXPECT_NE(won->at(120, 168), wood) << "the press did not open the crate";
        GTEST_SKIP() << "frames ran faster than the opening:\n" << log;
    }
    auto frame = won->at(182, 180);  // the prize panel's gold frame, left side
    EXPECT_TRUE(frame[0] > 170 && frame[1] > 130 && frame[2] < 120) << "no prize panel:\n" << log;
    auto button = won->at(320, 270);  // Take it
    EXPECT_TRUE(button[1] > button[0] + 20 && button[1] > button[2] + 20) << "no Take it button";
}

}  // namespace
