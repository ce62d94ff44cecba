#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "support/RunBinary.h"
#include "support/TempAssets.h"

namespace {

using testrun::readAll;
using testrun::runShamble;
using testrun::kNoDisplay;

// The real binary opens its window without a display (EGL offscreen, or Xvfb when
// that is missing), draws the demo scene and writes its tenth frame.
TEST(WindowScreenshot, DemoSceneDrawsAFullPicture) {
    TempAssets dir;
    const std::string shot = dir.root() + "/frame.png", log = dir.root() + "/run.log";
    const std::string args = "--scene demo --size 480x270 --screenshot-after 10 '" + shot + "'";
    int rc = runShamble("SDL_VIDEODRIVER=offscreen", args, log);
    if (rc == kNoDisplay && std::system("command -v xvfb-run >/dev/null 2>&1") == 0)
        rc = runShamble("SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 640x480x24'", args, log);
    if (rc == kNoDisplay) GTEST_SKIP() << "no OpenGL ES context on this machine:\n" << readAll(log);
    ASSERT_EQ(rc, 0) << readAll(log);

    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr) << "no PNG at " << shot << "\n" << readAll(log);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 270);

    std::set<unsigned> colours;
    // The rich-text title's gold (#FFD700) is drawn in the top-left corner and nowhere in the scene.
    int gold = 0;
    for (int y = 0; y < h / 5; ++y)
        for (int x = 0; x < w / 2; ++x) {
            const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
            gold += p[0] > 200 && p[1] > 170 && p[1] < 235 && p[2] < 60;
        }
    EXPECT_GT(gold, 20) << "the rich-text title is missing";
    // Mean brightness of a 4×4 grid of regions: a lit scene varies across them.
    double regionSum[16] = {};
    int regionCount[16] = {};
    // The demo's clear colour (#5B7A99): sky above the horizon, never over the ground below it.
    int clearInBottom = 0, bottomPixels = 0, clearAnywhere = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
            int r = (y * 4 / h) * 4 + x * 4 / w;
            regionSum[r] += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            ++regionCount[r];
            bool clear = std::abs(p[0] - 0x5B) <= 2 && std::abs(p[1] - 0x7A) <= 2 && std::abs(p[2] - 0x99) <= 2;
            clearAnywhere += clear;
            if (y >= h / 2) {
                ++bottomPixels;
                clearInBottom += clear;
            }
        }
    stbi_image_free(px);

    EXPECT_GE(colours.size(), 20u) << "a blank or flat picture";
    double mean = 0, var = 0;
    for (int i = 0; i < 16; ++i) mean += regionSum[i] / regionCount[i] / 16;
    for (int i = 0; i < 16; ++i) var += std::pow(regionSum[i] / regionCount[i] - mean, 2) / 16;
    EXPECT_GT(std::sqrt(var), 4.0) << "regions look alike: nothing drawn over the clear colour?";
    EXPECT_GT(clearAnywhere, 0) << "the camera's clear colour never shows: wrong camera?";
    EXPECT_LT(clearInBottom, bottomPixels / 20) << "the ground is missing from the lower half";
}

// The level as a player first sees it: the horde in the middle third of the screen,
// the bright ring under the leader and the horde's count in gold above it.
TEST(WindowScreenshot, LevelStartShowsTheHordeItsRingAndItsCountInTheMiddle) {
    TempAssets dir;
    const std::string shot = dir.root() + "/level.png", log = dir.root() + "/run.log";
    const std::string args = "--scene game --seed 3 --data-dir '" + dir.root() + "' --size 640x360 --screenshot-after 90 '" + shot + "'";
    int rc = runShamble("SDL_VIDEODRIVER=offscreen", args, log);
    if (rc == kNoDisplay && std::system("command -v xvfb-run >/dev/null 2>&1") == 0)
        rc = runShamble("SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 640x480x24'", args, log);
    if (rc == kNoDisplay) GTEST_SKIP() << "no OpenGL ES context on this machine:\n" << readAll(log);
    ASSERT_EQ(rc, 0) << readAll(log);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr) << readAll(log);

    struct Region {
        const char* what;
        bool (*is)(const unsigned char*);
        long count = 0;
        double sx = 0, sy = 0;
    };
    Region regions[] = {
        {"ring", [](const unsigned char* p) { return p[0] < 120 && p[1] > 170 && p[2] > 190; }},
        {"count", [](const unsigned char* p) { return p[0] > 215 && p[1] > 195 && p[2] < 130; }},
        // The player's horde: teal shirts over lime skin; grass has less blue than red, the arrow no red.
        {"horde", [](const unsigned char* p) { return p[1] > 110 && p[0] > 50 && p[1] - p[0] > 45 && p[2] > p[0] + 10 && p[2] + 20 < p[1]; }},
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
            for (Region& r : regions)
                if (r.is(p)) {
                    ++r.count;
                    r.sx += x;
                    r.sy += y;
                }
        }
    stbi_image_free(px);
    for (const Region& r : regions) {
        ASSERT_GT(r.count, 20) << r.what << " is missing";
        const double cx = r.sx / static_cast<double>(r.count), cy = r.sy / static_cast<double>(r.count);
        EXPECT_GT(cx, w / 3.0) << r.what;
        EXPECT_LT(cx, 2 * w / 3.0) << r.what;
        EXPECT_GT(cy, h / 3.0 - 20) << r.what;  // the count floats a little above the ring
        EXPECT_LT(cy, 2 * h / 3.0) << r.what;
    }
    const Region &ring = regions[0], &count = regions[1];
    EXPECT_LT(count.sy / static_cast<double>(count.count), ring.sy / static_cast<double>(ring.count))
        << "the count is drawn above the leader";
}

}  // namespace
