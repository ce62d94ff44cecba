#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/level/LevelReport.h"
#include "game/presentation/rivalArrows.h"
#include "support/LevelWorld.h"

using namespace engine;

// Where the arrow to a projected point goes on a 1280 x 720 screen with 40-pixel sides
// and a 100-pixel top: nowhere while the point is in view, else on the frame of the view
// toward it, from the middle of that frame; behind the camera the point is mirrored.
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
        ASSERT_EQ(rivalArrows::place(c.projected, {1280, 720}, 40, 100, x, y, angle), c.shows);
        if (!c.shows) continue;
        EXPECT_NEAR(x, c.x, 0.5f);
        EXPECT_NEAR(y, c.y, 0.5f);
        EXPECT_NEAR(angle, c.angle, 0.1f);
    }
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
    GameObject* farObj = w.engine.instantiate(w.engine.resources().load("enemyTarget"), {}, {});
    enemy* far = farObj->getComponent<enemy>();
    far->zombieObj = w.manager().zombieObj;
    far->level = 1;
    far->zombieCount = 2;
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
