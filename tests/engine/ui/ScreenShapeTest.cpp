#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/core/ScreenInfo.h"
#include "engine/ui/Widgets.h"

using namespace engine;
using namespace engine::ui;

namespace {
void expectRect(Rect got, Rect want, const char* label) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << label;
    EXPECT_NEAR(got.y, want.y, 0.01f) << label;
    EXPECT_NEAR(got.w, want.w, 0.01f) << label;
    EXPECT_NEAR(got.h, want.h, 0.01f) << label;
}
}  // namespace

TEST(CanvasFrame, ExpandHoldsTheWholeReferenceInTheSafeAreaOfEveryShape) {
    const CanvasScaler wide{{1280, 720}, 0.5f, ScreenMatch::Expand};
    const Vec2 upright{720, 1280};
    struct Case {
        Vec2 screen;
        Insets safe;
        bool portrait;
    };
    for (const Case& c : {Case{{1170, 2532}, {}, true}, Case{{2532, 1170}, {141, 0, 141, 63}, false},
                          Case{{1640, 2360}, {}, true}, Case{{1024, 768}, {}, false}, Case{{1280, 1024}, {}, false},
                          Case{{2560, 1080}, {}, false}, Case{{1080, 1080}, {}, false}, Case{{1080, 2520}, {0, 120, 0, 90}, true}}) {
        SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y);
        const CanvasFrame f = canvasFrame(wide, upright, c.screen, c.safe);
        EXPECT_EQ(f.portrait, c.portrait);
        const Vec2 ref = c.portrait ? upright : Vec2{1280, 720};
        EXPECT_GE(f.safe.w, ref.x - 0.01f);
        EXPECT_GE(f.safe.h, ref.y - 0.01f);
        // One side fits exactly: the layout is as large as it can be.
        EXPECT_TRUE(std::abs(f.safe.w - ref.x) < 0.01f || std::abs(f.safe.h - ref.y) < 0.01f);
        expectRect(f.full, {0, 0, c.screen.x / f.scale, c.screen.y / f.scale}, "whole screen");
        expectRect(f.safe,
                   {c.safe.left / f.scale, c.safe.bottom / f.scale, (c.screen.x - c.safe.left - c.safe.right) / f.scale,
                    (c.screen.y - c.safe.top - c.safe.bottom) / f.scale},
                   "safe area, y up");
    }
    // Insets that leave nothing are dropped rather than laying out on a sliver.
    const CanvasFrame f = canvasFrame(wide, upright, {800, 600}, {500, 0, 400, 0});
    expectRect(f.safe, f.full, "no room");
}

namespace {
// A 1170x2532 phone (ratio 3) with a notch: 141 px at the top, 102 at the bottom.
struct PhoneScene : UiTestScene {
    PhoneScene(Vec2 size) {
        screen = size;
        auto& c = *canvas.getComponent<Canvas>();
        c.screenMatch = ScreenMatch::Expand;
        c.portraitReferenceResolution = {720, 1280};
        ScreenInfo& s = e.service<ScreenInfo>();
        s.size = size;
        s.safeArea = size.y > size.x ? Insets{0, 141, 0, 102} : Insets{141, 0, 141, 63};
    }
};
}  // namespace

TEST(CanvasLayout, UprightScreensUseThePortraitRectAndWideOnesTheUiRect) {
    for (Vec2 size : {Vec2{1170, 2532}, Vec2{2532, 1170}}) {
        PhoneScene s(size);
        const bool upright = size.y > size.x;
        // Play: bottom right on a wide screen, across the bottom on an upright one.
        GameObject& play = s.add("Play", s.canvas, {{1, 0}, {1, 0}, {1, 0}, {-20, 20}, {300, 80}});
        PortraitRect& p = play.addComponent<PortraitRect>();
        p.setRectTransform({{0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {-40, 100}});
        const Rect r = screenRect(play, size);
        const Insets& safe = s.e.service<ScreenInfo>().safeArea;
        EXPECT_GE(r.x, safe.left);
        EXPECT_LE(r.x + r.w, size.x - safe.right + 0.01f);
        EXPECT_LE(r.y + r.h, size.y - safe.bottom + 0.01f) << "kept off the bottom bar";
        if (upright) {
            EXPECT_NEAR(r.w, size.x - 40 * canvasScale(play, size), 0.5f) << "stretched across";
        } else {
            EXPECT_NEAR(r.w, 300 * canvasScale(play, size), 0.5f);
            EXPECT_NEAR(r.x + r.w, size.x - safe.right - 20 * canvasScale(play, size), 0.5f);
        }
    }
}

TEST(CanvasLayout, ABleedingShadeReachesTheScreenEdgesWhileWhatItHoldsKeepsClear) {
    PhoneScene s({1170, 2532});
    GameObject& shade = s.add("Shade", s.canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}});
    shade.getComponent<UiRect>()->bleed = true;
    GameObject& inset = s.add("Inset", s.canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}});
    expectRect(screenRect(shade, s.screen), {0, 0, 1170, 2532}, "shade");
    expectRect(screenRect(inset, s.screen), {0, 141, 1170, 2532 - 141 - 102}, "inside the safe area");
    // A bleeding rect that stops short of an edge keeps that edge.
    GameObject& top = s.add("Top", s.canvas, {{0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 100}});
    top.getComponent<UiRect>()->bleed = true;
    const Rect t = screenRect(top, s.screen);
    EXPECT_NEAR(t.y, 0, 0.01f);
    EXPECT_NEAR(t.y + t.h, 141 + 100 * canvasScale(top, s.screen), 0.01f);
}

TEST(CanvasLayout, AScaledRectDrawsItsWholeSubtreeSmallerAboutItsPivot) {
    UiTestScene s;
    GameObject& card = s.add("Card", s.canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}});
    card.getComponent<UiRect>()->scale = 0.5f;
    GameObject& corner = s.add("Corner", card, {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}});
    expectRect(screenRect(card, s.screen), {540, 310, 200, 100}, "card");
    expectRect(screenRect(corner, s.screen), {540 + 200 - 5 - 50, 310 + 5, 50, 20}, "its corner piece");
    EXPECT_FLOAT_EQ(canvasScale(corner, s.screen), 0.5f) << "texts inside draw at half size";
}
