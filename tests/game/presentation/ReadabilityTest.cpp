#include <gtest/gtest.h>

#include <string>

#include "app/HeadlessRun.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/Widgets.h"
#include "game/horde/player.h"
#include "game/level/AutoPlayer.h"
#include "game/presentation/hordeCount.h"
#include "game/presentation/hordeZoom.h"
#include "game/registerGame.h"
#include "game/rivals/enemy.h"
#include "support/ShippedLevel.h"

using namespace engine;

namespace {
// The shipped level on an in-memory store, the bot at the stick.
struct BotLevel : ShippedLevel {
    explicit BotLevel(int level) : ShippedLevel(level, true) { load(); }
    void run(float seconds) {
        const double end = engine.time().frameTime + seconds;
        while (engine.time().frameTime < end) engine.tick(1.0f / 60);
    }
    player& leader() { return *engine.find("playerTarget")->getComponent<player>(); }
    GameObject& camera() { return *engine.findFirstWithTag("MainCamera"); }
};

std::string label(const GameObject& leader) {
    const auto* l = leader.getComponent<ui::TextLabel3D>();
    return l ? l->text() : "<no label>";
}
}  // namespace

// Over a minute of play (bites, fights, a rival or two gone) every shown figure is the
// live count of its horde, over the leader, in the rival list and in the report.
TEST(HordeCounts, FollowEveryLeadersCountOverTheLeaderInTheListAndInTheReport) {
    random::seed(5);
    BotLevel level(3);
    int checks = 0, changes = 0, last = -1;
    for (int step = 0; step < 12; ++step) {
        level.run(5);
        const player& p = level.leader();
        if (p.zombieCountTemp != last) ++changes;
        last = p.zombieCountTemp;
        EXPECT_EQ(label(p.gameObject()), p.zombieCountTemp > 0 ? std::to_string(p.zombieCountTemp) : "");
        nlohmann::json report = app::buildReport(level.engine, "game");
        EXPECT_EQ(report["player"]["countLabel"], label(p.gameObject()));
        size_t r = 0;
        for (const auto& o : level.engine.objects()) {
            auto* e = o->getComponent<enemy>();
            if (!e || o->removalPending()) continue;
            const std::string shown = e->zombieCountTemp > 0 ? std::to_string(e->zombieCountTemp) : "";
            EXPECT_EQ(label(*o), shown);
            if (e->nameInUI) {
                auto* row = e->nameInUI->findChild("Count");
                ASSERT_NE(row, nullptr);
                EXPECT_EQ(row->getComponent<ui::Text>()->text(), shown) << e->nameText;
                EXPECT_EQ(e->nameInUI->getComponent<ui::Text>()->text(), e->nameText);  // the name row itself is untouched
            }
            ASSERT_LT(r, report["rivals"].size());
            EXPECT_EQ(report["rivals"][r]["countLabel"], shown);
            ++r;
            ++checks;
        }
    }
    EXPECT_GT(checks, 0);
    EXPECT_GT(changes, 1);  // the player's horde did change size along the way
}

// The camera starts close and backs off as the horde grows, never past its cap.
TEST(HordeZoom, CameraDistanceGrowsWithTheHordeAndStopsAtItsCap) {
    random::seed(2);
    BotLevel level(1);
    level.run(3);
    auto distanceNow = [&] {
        nlohmann::json report = app::buildReport(level.engine, "game");
        return report["camera"]["distance"].get<double>();
    };
    const double start = distanceNow();
    EXPECT_LT(start, 27.0);  // the close default, not the old 36 m
    const hordeZoom& zoom = *level.camera().getComponent<hordeZoom>();
    const double base = start - zoom.extra();

    for (int i = 0; i < 40; ++i) level.leader().addZombie();
    level.run(6);
    const double grown = distanceNow();
    EXPECT_GT(grown, start + 5);
    EXPECT_LE(grown, base + zoom.maxExtra + 1.0);

    for (int i = 0; i < 300; ++i) level.leader().addZombie();
    level.run(8);
    const double capped = distanceNow();
    EXPECT_GT(capped, grown);
    EXPECT_NEAR(capped, base + zoom.maxExtra, 1.5);
}
