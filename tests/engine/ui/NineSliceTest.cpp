#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RecordingPainter.h"
#include "UiTestScene.h"
#include "engine/ui/NineSlice.h"
#include "engine/ui/Widgets.h"

using namespace engine;
using namespace engine::ui;

namespace {

// The pieces' outer cuts, left to right and top to bottom.
struct Cuts {
    float x[4], y[4];
};

Cuts cutsOf(const SlicedQuad* q) {
    return {{q[0].screen.x, q[1].screen.x, q[2].screen.x, q[2].screen.x + q[2].screen.w},
            {q[0].screen.y, q[3].screen.y, q[6].screen.y, q[6].screen.y + q[6].screen.h}};
}

}  // namespace

TEST(NineSlice, CornersKeepTheirSizeAndTexelsOnEveryRect) {
    // A 128-texel frame with a 32-texel border, shown at half a pixel per texel: 16 px corners.
    struct Case {
        Rect r;
        float corner;  // expected corner side in pixels
    };
    const Case cases[] = {
        {{10, 20, 300, 64}, 16},     // a wide button
        {{0, 0, 40, 600}, 16},       // a tall strip
        {{5.5f, 7.25f, 620, 480}, 16},  // a panel off the pixel grid
        {{0, 0, 21, 100}, 10},       // too narrow for two corners: all four shrink alike
        {{0, 0, 100, 25}, 12},       // too short: floor of half the height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.r.w) + "x" + std::to_string(c.r.h));
        SlicedQuad q[9];
        ASSERT_EQ(nineSlice(c.r, {128, 128}, 32, 0.5f, q), 9);
        // Every corner piece is square (never stretched one way) and shows exactly the border texels.
        for (int k : {0, 2, 6, 8}) {
            EXPECT_NEAR(q[k].screen.w, c.corner, 0.51f);
            EXPECT_NEAR(q[k].screen.h, c.corner, 0.51f);
            EXPECT_NEAR(q[k].uv1.x - q[k].uv0.x, 0.25f, 1e-6f);
            EXPECT_NEAR(q[k].uv1.y - q[k].uv0.y, 0.25f, 1e-6f);
        }
        // Edges stretch along their length only; the middle shows the middle texels.
        EXPECT_NEAR(q[1].screen.h, q[0].screen.h, 1e-4f);
        EXPECT_NEAR(q[3].screen.w, q[0].screen.w, 1e-4f);
        EXPECT_FLOAT_EQ(q[4].uv0.x, 0.25f);
        EXPECT_FLOAT_EQ(q[4].uv1.y, 0.75f);
        // The pieces tile the rect: no gap, no overlap, outer edges where the rect is.
        Cuts cuts = cutsOf(q);
        EXPECT_FLOAT_EQ(cuts.x[0], c.r.x);
        EXPECT_FLOAT_EQ(cuts.x[3], c.r.x + c.r.w);
        EXPECT_FLOAT_EQ(cuts.y[0], c.r.y);
        EXPECT_FLOAT_EQ(cuts.y[3], c.r.y + c.r.h);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                const Rect& p = q[j * 3 + i].screen;
                EXPECT_FLOAT_EQ(p.x, cuts.x[i]);
                EXPECT_FLOAT_EQ(p.x + p.w, cuts.x[i + 1]);
                EXPECT_FLOAT_EQ(p.y, cuts.y[j]);
                EXPECT_FLOAT_EQ(p.y + p.h, cuts.y[j + 1]);
            }
        // The inner cuts fall on whole pixels, so the frame's edges stay sharp.
        for (int i : {1, 2}) {
            EXPECT_FLOAT_EQ(cuts.x[i], std::round(cuts.x[i]));
            EXPECT_FLOAT_EQ(cuts.y[i], std::round(cuts.y[i]));
        }
    }
}

TEST(NineSlice, WithoutABorderOrASizeThePictureIsStretchedWhole) {
    struct Case {
        const char* why;
        Vec2 tex;
        float border, pixelsPerTexel;
    };
    const Case cases[] = {{"no border", {128, 128}, 0, 1},
                          {"size unknown", {0, 0}, 32, 1},
                          {"border as wide as the texture", {64, 64}, 32, 1},
                          {"no pixels per texel", {128, 128}, 32, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SlicedQuad q[9];
        ASSERT_EQ(nineSlice({3, 4, 200, 50}, c.tex, c.border, c.pixelsPerTexel, q), 1);
        EXPECT_EQ(q[0].screen, (Rect{3, 4, 200, 50}));
        EXPECT_FLOAT_EQ(q[0].uv0.x, 0);
        EXPECT_FLOAT_EQ(q[0].uv1.y, 1);
    }
    SlicedQuad q[9];
    EXPECT_EQ(nineSlice({0, 0, 0, 50}, {128, 128}, 32, 1, q), 0);
    EXPECT_EQ(nineSlice({0, 0, 50, -1}, {128, 128}, 32, 1, q), 0);
}

TEST(NineSlice, ImagesAndButtonsKeepTheirCornersAtEveryScreenScale) {
    UiTestScene s;
    GameObject& panel = s.add("Panel", s.canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {620, 480}});
    Image& img = panel.addComponent<Image>();
    img.setSprite({"frame"});
    img.setBorder(32, 0.5f);
    GameObject& btn = s.add("Btn", s.canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {300, 64}});
    btn.addComponent<Button>().setSprites({"frame"}, {}, 32, 0.5f);

    for (Vec2 screen : {Vec2{1280, 720}, Vec2{2560, 1440}, Vec2{1024, 768}}) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        const float k = s.canvas.getComponent<Canvas>()->scaler().scaleFactor(screen);
        RecordingPainter painter(screen);
        painter.textureSizes["frame"] = {128, 128};
        drawUi(s.e, painter);
        auto images = painter.of(RecordingPainter::Kind::Image);
        ASSERT_EQ(images.size(), 18u);  // nine for the panel, nine for the button
        for (int first : {0, 9}) {
            const RecordingPainter::Call& corner = *images[static_cast<size_t>(first)];
            // Whole-pixel cuts move a corner's edge by up to a pixel, never more.
            EXPECT_NEAR(corner.rect.w, 16 * k, 1.01f);
            EXPECT_NEAR(corner.rect.h, 16 * k, 1.01f);
        }
        // The panel's middle covers what its corners leave.
        EXPECT_NEAR(images[4]->rect.w, 620 * k - 2 * images[0]->rect.w, 2.01f);
    }

    // A painter that cannot tell the texture's size draws the sprite whole.
    RecordingPainter blind;
    drawUi(s.e, blind);
    EXPECT_EQ(blind.of(RecordingPainter::Kind::Image).size(), 2u);
}
