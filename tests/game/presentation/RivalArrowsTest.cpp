#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/ui/Widgets.h"

#include "game/level/LevelReport.h"
#include "game/presentation/rivalArrows.h"
#include "support/LevelWorld.h"

using namespace engine;

// Where the arrow to a projected point goes on a 1280 x 720 screen with 40-pixel sides and
// bottom and a 100-pixel top: nowhere while the point is in view, else on the frame of the
// view toward it, from the middle of that frame; behind the camera the point is mirrored.
TEST(RivalArrows, PlaceOnTheFrameTowardThePoint) {
    struct Case {
        const char* what;
        Vec3 projected;  // pixels from the bottom left, depth
        bool shows;
        float x, y, angle;
    };
    // The frame: x 40..1240, y 100..680 from the top; its middle (640, 390).
    const Case cases[] = {
        {"in view", {640, 360, 10}, false, 0, 0, 0},
        {"in view at the frame's corner", {40, 40, 10}, false, 0, 0, 0},
        {"under the caption", {640, 700, 10}, true, 640, 100, -90},
        {"far right", {3000, 330, 10}, true, 1240, 390, 0},
        {"far left", {-3000, 330, 10}, true, 40, 390, 180},
        {"below", {640, -500, 10}, true, 640, 680, 90},
        {"behind, seemingly above: comes out below", {640, 2000, -5}, true, 640, 680, 90},
        {"down and right, the corner's diagonal", {640 + 600 * 4, 330 - 290 * 4, 10}, true, 1240, 680, 25.79f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float x = -1, y = -1, angle = -1;
        ASSERT_EQ(rivalArrows::place(c.projected, {1280, 720}, 40, 100, 40, x, y, angle), c.shows);
        if (!c.shows) continue;
        EXPECT_NEAR(x, c.x, 0.5f);
        EXPECT_NEAR(y, c.y, 0.5f);
        EXPECT_NEAR(angle, c.angle, 0.1f);
    }
}

// Arrows in one direction move apart along their edge, in their order along it, and none
// leaves its edge; arrows far enough apart, or on other edges, stay where they point.
TEST(RivalArrows, SpreadAlongTheirEdgeWithoutLeavingIt) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> tips, expected;
    };
    // A 400 x 800 upright screen: sides 20, top 100, bottom 150, so the right edge is
    // x = 380 from y 100 to 650, the bottom y = 650; the gap is 60.
    const Case cases[] = {
        {"apart already", {{380, 200}, {380, 400}}, {{380, 200}, {380, 400}}},
        {"two at one place: the later one moves a gap on", {{380, 300}, {380, 300}}, {{380, 300}, {380, 360}}},
        {"three near the top end: pushed down, the first stays on the edge",
         {{380, 100}, {380, 110}, {380, 120}}, {{380, 100}, {380, 160}, {380, 220}}},
        {"two near the far end: pulled back inside", {{380, 650}, {380, 640}}, {{380, 650}, {380, 590}}},
        {"on different edges: untouched", {{380, 300}, {20, 300}, {200, 650}}, {{380, 300}, {20, 300}, {200, 650}}},
        {"along the bottom", {{200, 650}, {210, 650}}, {{200, 650}, {260, 650}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<rivalArrows::Arrow> arrows;
        for (auto [x, y] : c.tips) {
            rivalArrows::Arrow a;
            a.x = x;
            a.y = y;
            arrows.push_back(a);
        }
        rivalArrows::spread(arrows, {400, 800}, 20, 100, 150, 60);
        for (size_t i = 0; i < arrows.size(); ++i) {
            EXPECT_NEAR(arrows[i].x, c.expected[i].first, 0.01f) << "arrow " << i;
            EXPECT_NEAR(arrows[i].y, c.expected[i].second, 0.01f) << "arrow " << i;
        }
    }
}

// An arrow on a button moves along its edge to just past the button's nearer end, or the
// other end where the nearer one would leave the edge; one clear of every button stays.
// Spreading steps over what the arrows keep clear of: a push that would land on a button
// goes on past it, forward or back, rather than leave an arrow over it.
TEST(RivalArrows, SpreadStepsOverButtons) {
    struct Case {
        const char* what;
        std::vector<float> tips, expected;  // x along the bottom edge, y = 680
    };
    // 1280 x 720, sides and bottom 40, top 100; the gap 60, the reach 30. Buttons at x
    // 530..570 and 1130..1170: blocked 500..600 and 1100..1200.
    const ui::Rect buttons[] = {{530, 600, 40, 100}, {1130, 600, 40, 100}};
    const Case cases[] = {
        {"pushed onto the first button: past it", {480, 480}, {480, 600}},
        {"pulled back from the far end onto the second: before it", {1230, 1230}, {1100, 1240}},
        {"apart already, between the buttons", {700, 900}, {700, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<rivalArrows::Arrow> arrows(c.tips.size());
        for (size_t i = 0; i < arrows.size(); ++i) {
            arrows[i].x = c.tips[i];
            arrows[i].y = 680;
        }
        rivalArrows::spread(arrows, {1280, 720}, 40, 100, 40, 60, buttons, 30);
        // Two arrows at one place may come out in either order.
        std::vector<float> got;
        for (const rivalArrows::Arrow& a : arrows) got.push_back(a.x);
        std::sort(got.begin(), got.end());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 0.01f) << i;
    }
}

TEST(RivalArrows, KeepClearOfTheButtons) {
    struct Case {
        const char* what;
        float x, y, expectedX, expectedY;
    };
    // 1280 x 720, sides and bottom 40, top 100, reach 30; the buttons at the bottom right,
    // the second one reaching to 60 px of the right edge.
    const ui::Rect buttons[] = {{930, 550, 120, 120}, {1070, 550, 150, 120}};
    const Case cases[] = {
        {"clear of them", 640, 680, 640, 680},
        {"on the bottom edge, over the first: to its left", 960, 680, 900, 680},
        {"on the bottom edge, over the second's right end: past it would leave the edge, so left of the pair",
         1180, 680, 900, 680},
        {"on the right edge beside them: above", 1240, 600, 1240, 520},
        {"between the two: past the pair as one, not onto the other button", 1060, 680, 900, 680},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<rivalArrows::Arrow> arrows(1);
        arrows[0].x = c.x;
        arrows[0].y = c.y;
        rivalArrows::keepClear(arrows, buttons, {1280, 720}, 40, 100, 40, 30);
        EXPECT_NEAR(arrows[0].x, c.expectedX, 0.01f);
        EXPECT_NEAR(arrows[0].y, c.expectedY, 0.01f);
    }
}

// A second rival of two zombies, for the arrows to point at.
enemy* addRival(LevelWorld& w) {
    enemy* e = w.engine.instantiate(w.engine.resources().load("enemyTarget"), {}, {})->getComponent<enemy>();
    e->zombieObj = w.manager().zombieObj;
    e->level = 1;
    e->zombieCount = 2;
    return e;
}

// A rival far from the view gets an arrow in its colour and count, and the report says
// where; one in view gets none. Both as the level shows them, frame after frame.
TEST(RivalArrows, OnlyRivalsOutOfViewHaveOneAndTheReportGivesIt) {
    LevelWorld w;
    ASSERT_TRUE(w.start());
    auto* arrows = &w.engine.createObject("RivalArrows").addComponent<rivalArrows>();
    std::vector<enemy*> rivals = w.rivals();
    ASSERT_EQ(rivals.size(), 1u);
    enemy* seen = rivals[0];
    GameObject* player = w.engine.find("playerTarget");
    enemy* far = addRival(w);
    GameObject* farObj = &far->gameObject();
    far->hordeColor = Color{0.2f, 0.4f, 1, 1};
    w.frames(1);
    for (int i = 0; i < 3; ++i) {
        seen->gameObject().setPosition(player->position() + Vec3{2, 0, 2});
        farObj->setPosition(player->position() + Vec3{200, 0, 0});
        w.frames(1);
        ASSERT_EQ(arrows->arrows().size(), 1u);
        const rivalArrows::Arrow& a = arrows->arrows()[0];
        EXPECT_EQ(a.rival, far);
        EXPECT_EQ(a.count, far->zombieCountTemp);
        EXPECT_FLOAT_EQ(a.color.b, 1);
        EXPECT_GT(a.x, 640);  // on the right, where it is
        EXPECT_LT(std::abs(a.angle), 60);
    }
    nlohmann::json report;
    game::writeLevelReport(w.engine, report);
    ASSERT_EQ(report["rivals"].size(), 2u);
    int withArrow = 0;
    for (const auto& r : report["rivals"])
        if (r.contains("offscreenArrow")) {
            ++withArrow;
            EXPECT_GT(r["offscreenArrow"]["x"].get<float>(), 640);
            EXPECT_TRUE(r["offscreenArrow"].contains("angle"));
        }
    EXPECT_EQ(withArrow, 1);
}

// The HUD's panels keep their corners: with a panel over the top left and one over the
// bottom right, rivals all round the view get their arrows beside the panels, never
// under them; a shade over the whole view blocks nothing.
TEST(RivalArrows, KeepOffTheHudsPanels) {
    LevelWorld w;
    ASSERT_TRUE(w.start());
    auto* arrows = &w.engine.createObject("RivalArrows").addComponent<rivalArrows>();
    GameObject& canvas = w.engine.createObject("Canvas");
    canvas.addComponent<ui::Canvas>();
    auto panel = [&](const char* name, Vec2 corner, Vec2 size) {
        GameObject& p = w.engine.createObject(name, &canvas);
        auto& r = p.addComponent<ui::UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = corner;
        r.sizeDelta = size;
        p.addComponent<ui::Image>();
    };
    panel("RivalRows", {0, 1}, {380, 330});
    panel("Buttons", {1, 0}, {330, 190});
    panel("Shade", {0.5f, 0.5f}, {1280, 720});
    const std::vector<ui::Rect> panels = {{0, 0, 380, 330}, {950, 530, 330, 190}};
    GameObject* player = w.engine.find("playerTarget");
    enemy* far = addRival(w);
    GameObject* farObj = &far->gameObject();
    w.frames(1);
    int shown = 0;
    for (int i = 0; i < 16; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 8;
        farObj->setPosition(player->position() + Vec3{std::cos(a) * 200, 0, std::sin(a) * 200});
        w.frames(1);
        for (const rivalArrows::Arrow& arrow : arrows->arrows()) {
            if (arrow.rival != far) continue;
            ++shown;
            SCOPED_TRACE(i);
            // The arrow reaches about its length back from its tip.
            for (const ui::Rect& p : panels)
                EXPECT_FALSE(ui::contains({p.x - 26, p.y - 26, p.w + 52, p.h + 52}, {arrow.x, arrow.y}))
                    << arrow.x << ", " << arrow.y;
        }
    }
    EXPECT_EQ(shown, 16);
}
