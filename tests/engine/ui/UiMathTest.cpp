/*
 * Checks the layout arithmetic of the UI without an engine or a painter: rects resolved against a
 * parent, the canvas scale for a screen size, the step from canvas units to pixels, and the
 * clamping of fill amounts. One test joins the parts: the scale gives the canvas rect, the widget
 * is resolved inside it, and the result is turned into pixels counted from the top left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/ui/Fill.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
using namespace engine::ui;

namespace {
// Compares within a thousandth of a unit, because sizes divided by a scale such as sqrt(2) are not
// exact in float.
void expectRect(Rect got, Rect want, const char* label) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << label;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << label;
    EXPECT_NEAR(got.w, want.w, 1e-3f) << label;
    EXPECT_NEAR(got.h, want.h, 1e-3f) << label;
}
}  // namespace

TEST(RectTransform, ResolvesAnchorsAndPivotAgainstTheParent) {
    struct Case {
        const char* name;
        RectTransform t;
        Rect small, large;  // in parents 1280x720 and 1600x900
    };
    // Each transform lists its two anchors, the pivot, the offset and the size, with y pointing
    // up. The size is added to the span between the anchors: the top bar in 1280x720 is 1280 - 40
    // = 1240 wide, and its pivot sits at (640, 716), so its corner is (640 - 620, 716 - 80) = (20,
    // 636).
    const std::vector<Case> cases = {
        {"centre default", {}, {590, 310, 100, 100}, {750, 400, 100, 100}},
        {"stretch with margins",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}},
         {10, 10, 1260, 700},
         {10, 10, 1580, 880}},
        {"top-left corner",
         {{0, 1}, {0, 1}, {0, 1}, {10, -10}, {200, 50}},
         {10, 660, 200, 50},
         {10, 840, 200, 50}},
        {"bottom-right corner",
         {{1, 0}, {1, 0}, {1, 0}, {-5, 5}, {100, 40}},
         {1175, 5, 100, 40},
         {1495, 5, 100, 40}},
        {"pivot at the bottom-left",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 100}},
         {640, 360, 100, 100},
         {800, 450, 100, 100}},
        {"top bar, stretched across",
         {{0, 1}, {1, 1}, {0.5f, 1}, {0, -4}, {-40, 80}},
         {20, 636, 1240, 80},
         {20, 816, 1560, 80}},
    };
    for (const Case& c : cases) {
        expectRect(resolveRect(c.t, {0, 0, 1280, 720}), c.small, c.name);
        expectRect(resolveRect(c.t, {0, 0, 1600, 900}), c.large, c.name);
    }
    // A parent that does not start at the origin carries its offset to the child.
    expectRect(resolveRect({}, {100, 50, 200, 100}), {150, 50, 100, 100}, "offset parent");
}

TEST(CanvasScaler, BlendsWidthAndHeightRatiosInLogSpace) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    // At 2560x720 the ratios are 2 and 1, so a match of 0.5 gives 2^0.5. At 640x1440 they are 0.5
    // and 2, which cancel to 1 where a plain average would give 1.25. An empty screen falls back
    // to 1.
    const std::vector<Case> cases = {
        {{1280, 720}, 0.5f, 1},           {{2560, 1440}, 0.5f, 2},
        {{2560, 720}, 0.5f, std::sqrt(2.0f)}, {{2560, 720}, 0.0f, 2},
        {{2560, 720}, 1.0f, 1},           {{640, 1440}, 0.5f, 1},
        {{0, 0}, 0.5f, 1},
    };
    for (const Case& c : cases) {
        CanvasScaler scaler{{1280, 720}, c.match};
        EXPECT_NEAR(scaler.scaleFactor(c.screen), c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y;
    }
    CanvasScaler scaler;
    expectRect(scaler.canvasRect({2560, 1440}), {0, 0, 1280, 720}, "double size");
    expectRect(scaler.canvasRect({2560, 720}), {0, 0, 2560 / std::sqrt(2.0f), 720 / std::sqrt(2.0f)},
               "wide");
}

TEST(CanvasScaler, CanvasRectsMapToTopLeftPixels) {
    RectTransform topLeft{{0, 1}, {0, 1}, {0, 1}, {10, -10}, {200, 50}};
    CanvasScaler scaler;
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{2560, 1440}}) {
        float s = scaler.scaleFactor(screen);
        // Y turns over here: at 2560x1440 the widget's top edge is 710 canvas units up, so it
        // lands at 1440 - 710 * 2 = 20 pixels.
        Rect px = toScreenTopLeft(resolveRect(topLeft, scaler.canvasRect(screen)), s, screen);
        expectRect(px, {10 * s, 10 * s, 200 * s, 50 * s}, "top-left widget");
    }
    // Bottom edge of the canvas is the bottom row of pixels.
    expectRect(toScreenTopLeft({0, 0, 100, 20}, 2, {800, 600}), {0, 560, 200, 40}, "bottom");
}

TEST(Fill, ClampsToUnitRangeAndNaNIsEmpty) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, float>> cases = {
        {-1, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {2, 1}, {inf, 1}, {-inf, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (auto [in, out] : cases) EXPECT_EQ(clampFill(in), out) << in;
}
