#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/level/LevelStats.h"
#include "game/state/DevMode.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"
#include "game/rivals/enemy.h"
#include "support/LevelWorld.h"

using namespace engine;

namespace {
const std::string kBanner = "<color=#81C194FF>'s Zombies Destroyed</color>";
}

TEST(LevelOutcome, WinPaysTheRewardAndAdvancesTheLevelKillCoinsStayInTheCounter) {
    LevelWorld w;
    w.store.setInt("level", 3);
    w.store.setInt("coin", 100);
    ASSERT_TRUE(w.start());
    gameManage& gm = w.manager();
    ASSERT_EQ(gm.enemyCountTemp, 3);
    for (int i = 0; i < 12; ++i) gm.coinAdd();
    EXPECT_EQ(w.text("/Canvas/CoinText"), "112");
    EXPECT_EQ(w.store.getInt("coin"), 100);  // kill coins reach the store only at the end
    gm.enemyDie("A");
    gm.enemyDie("B");
    EXPECT_EQ(w.store.getInt("level"), 3);  // one rival still stands
    EXPECT_FALSE(w.engine.findByPath("/Canvas/Win")->activeSelf());
    gm.enemyDie("C");
    // The store still held 100, so the win adds the 12 kill coins and the level 3 reward of 90,
    // giving 202 in one write.
    EXPECT_EQ(w.store.getInt("coin"), 100 + 12 + 90);
    EXPECT_EQ(w.store.getInt("level"), 4);
    EXPECT_EQ(w.text("/Canvas/Win/RewardText"), "+90");
    EXPECT_EQ(w.text("/Canvas/CoinText"), "112");
    GameObject* win = w.engine.findByPath("/Canvas/Win");
    // 110 frames are 1.83 s, just short of the wait; the 15 after them bring it to 2.08 s, just
    // past it.
    w.frames(110);
    EXPECT_FALSE(win->activeSelf());
    w.frames(15);  // two seconds after the last rival
    EXPECT_TRUE(win->activeSelf());
}

TEST(LevelOutcome, RewardTableCapsAtLevelThirty) {
    struct Case {
        // The listed rewards fit 30 + 20 x level: level 2 gives 70 and level 30 gives 630. Level
        // 35 would give 730 but is held at 630.
        int level, reward;
    } cases[] = {{1, 50}, {2, 70}, {30, 630}, {35, 630}};
    for (const auto& c : cases) {
        LevelWorld w;
        w.store.setInt("level", c.level);
        ASSERT_TRUE(w.start());
        gameManage& gm = w.manager();
        while (gm.enemyCountTemp > 0) gm.enemyDie("X");
        // The store starts without coins and no kill coins are added, so the stored total is the
        // reward alone.
        EXPECT_EQ(w.store.getInt("coin"), c.reward) << c.level;
        EXPECT_EQ(w.store.getInt("level"), c.level + 1);
    }
}

// Near the int limit coins and the level stop there instead of wrapping negative.
TEST(LevelOutcome, CoinsAndLevelSaturateAtTheIntLimit) {
    LevelWorld w;
    w.store.setInt("level", INT_MAX);
    w.store.setInt("coin", INT_MAX - 100);
    ASSERT_TRUE(w.start());
    gameManage& gm = w.manager();
    for (int i = 0; i < 12; ++i) gm.coinAdd();
    while (gm.enemyCountTemp > 0) gm.enemyDie("X");
    EXPECT_EQ(w.store.getInt("coin"), INT_MAX);
    EXPECT_EQ(w.store.getInt("level"), INT_MAX);

    LevelWorld lost;
    lost.store.setInt("coin", INT_MAX);
    ASSERT_TRUE(lost.start());
    lost.manager().coinAdd();
    lost.manager().gameLose();
    EXPECT_EQ(lost.store.getInt("coin"), INT_MAX);
    EXPECT_EQ(lost.text("/Canvas/CoinText"), std::to_string(INT_MAX));
}

TEST(LevelOutcome, LossKeepsKillCoinsAndTheLevel) {
    LevelWorld w;
    w.store.setInt("level", 3);
    w.store.setInt("coin", 100);
    ASSERT_TRUE(w.start());
    gameManage& gm = w.manager();
    for (int i = 0; i < 12; ++i) gm.coinAdd();
    gm.gameLose();
    EXPECT_EQ(w.store.getInt("coin"), 112);
    EXPECT_EQ(w.store.getInt("level"), 3);
    GameObject* lose = w.engine.findByPath("/Canvas/Lose");
    w.frames(125);
    EXPECT_TRUE(lose->activeSelf());
}

namespace {
void loseTheHorde(LevelWorld& w) {
    player& p = w.leader();
    while (p.zombieCountTemp > 0) p.zombieDown();
}

void destroyTheRivals(LevelWorld& w) {
    for (enemy* e : w.rivals())
        while (e->zombieCountTemp > 0) e->zombieDown();
}
}  // namespace

// Whichever outcome comes first is the level's: the other, declared later by the
// same callers the game uses, must neither pay, take back nor show its screen.
TEST(LevelOutcome, TheFirstOutcomeStandsWhateverFollows) {
    struct Case {
        const char* name;
        void (*first)(LevelWorld&);
        void (*then)(LevelWorld&);
        int coin, level;
        const char *outcome, *shown, *hidden;
    } cases[] = {
        {"lost, then the rivals fall", loseTheHorde, destroyTheRivals, 112, 3, "lost", "/Canvas/Lose", "/Canvas/Win"},
        {"won, then the horde ends", destroyTheRivals, loseTheHorde, 202, 4, "won", "/Canvas/Win", "/Canvas/Lose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelWorld w;
        w.store.setInt("level", 3);
        w.store.setInt("coin", 100);
        ASSERT_TRUE(w.start());
        w.frames(2);
        ASSERT_EQ(w.rivals().size(), 3u);
        gameManage& gm = w.manager();
        for (int i = 0; i < 12; ++i) gm.coinAdd();
        c.first(w);
        ASSERT_EQ(w.store.getInt("coin"), c.coin);
        // The game runs on: kills still come, the horde may come back and fall again.
        for (int i = 0; i < 5; ++i) gm.coinAdd();
        c.then(w);
        w.leader().addZombie();
        loseTheHorde(w);
        EXPECT_EQ(w.store.getInt("coin"), c.coin);
        EXPECT_EQ(w.store.getInt("level"), c.level);
        EXPECT_STREQ(w.engine.service<LevelStats>().outcome, c.outcome);
        w.frames(125);
        EXPECT_TRUE(w.engine.findByPath(c.shown)->activeSelf());
        EXPECT_FALSE(w.engine.findByPath(c.hidden)->activeSelf());
        EXPECT_EQ(w.store.getInt("coin"), c.coin);
        EXPECT_EQ(w.store.getInt("level"), c.level);
    }
}

TEST(LevelOutcome, DeleteActsOnlyInDeveloperMode) {
    LevelWorld w;
    w.store.setInt("level", 4);
    ASSERT_TRUE(w.start());
    w.engine.input().press(Key::Delete);
    w.frames(1);
    EXPECT_EQ(w.store.getInt("level"), 4) << "one stray key press must not erase a player's progress";
}

TEST(LevelOutcome, DeleteClearsTheStoreButAWinStillWritesFromMemory) {
    LevelWorld w;
    w.engine.service<DevMode>().on = true;
    w.store.setInt("level", 4);
    w.store.setInt("coin", 20);
    w.store.setInt("speedLevel", 2);
    ASSERT_TRUE(w.start());
    w.engine.input().press(Key::Delete);
    w.frames(1);
    EXPECT_TRUE(w.store.all().empty());
    gameManage& gm = w.manager();
    while (gm.enemyCountTemp > 0) gm.enemyDie("X");
    EXPECT_EQ(w.store.getInt("level"), 5);
    EXPECT_EQ(w.store.getInt("coin"), 20 + 110);
    // The level's best time is the only other key the win writes.
    std::vector<std::string> keys;
    for (const auto& [k, v] : w.store.all()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"bestTime4", "coin", "level"}));
}

TEST(LevelOutcome, TwoDefeatsOneSecondApartShowTheSecondBannerBriefly) {
    LevelWorld w;
    w.store.setInt("level", 4);  // four rivals: no win in this test
    ASSERT_TRUE(w.start());
    gameManage& gm = w.manager();
    GameObject* banner = w.engine.findByPath("/Canvas/ShowText");
    gm.enemyDie("Malcolm");
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(w.text("/Canvas/ShowText"), "Malcolm" + kBanner);
    w.frames(60);
    gm.enemyDie("Linda");
    EXPECT_EQ(w.text("/Canvas/ShowText"), "Linda" + kBanner);
    // 60 + 38 = 98 frames since the first defeat. Six more make 104, or 1.73 s, so the second name
    // is gone after only 0.73 s of its own.
    w.frames(38);  // 1.63 s after the first
    EXPECT_TRUE(banner->activeSelf());
    w.frames(6);  // past 1.7 s: the first routine hides the second name too
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_EQ(gm.enemyCountTemp, 2);
}

TEST(LevelOutcome, WaitsStandStillWhileTheGameIsPaused) {
    LevelWorld w;
    ASSERT_TRUE(w.start());
    w.manager().enemyDie("X");
    w.engine.setTimeScale(0);
    w.frames(300);
    EXPECT_FALSE(w.engine.findByPath("/Canvas/Win")->activeSelf());
    w.engine.setTimeScale(1);
    w.frames(125);
    EXPECT_TRUE(w.engine.findByPath("/Canvas/Win")->activeSelf());
}

// A rival's name carries its label's "'s Zombie" suffix; the banner must not say it twice,
// nor shrink the name beside a suffix many times its size.
TEST(LevelOutcome, DestroyedBannerIsOneLineAtOneSizeWithTheNameSaidOnce) {
    const std::string labelSuffix = "<color=#81C194FF><size=10>'s Zombie</size></color>";
    struct Case {
        std::string name, shown;
    } cases[] = {
        {"Rachel" + labelSuffix, "Rachel's Zombies Destroyed"},
        {"<color=#FF0000FF>Gigi</color>" + labelSuffix, "Gigi's Zombies Destroyed"},
        {"Malcolm", "Malcolm's Zombies Destroyed"},      // a name without the label's suffix keeps all of it
        {"Zombie" + labelSuffix, "Zombie's Zombies Destroyed"},
    };
    for (const Case& c : cases) {
        const std::string text = gameManage::bannerText(c.name);
        EXPECT_EQ(ui::stripRichText(text), c.shown) << c.name;
        const auto runs = ui::parseRichText(text, Color::white(), 40);
        for (const auto& r : runs) EXPECT_FLOAT_EQ(r.size, 40) << c.name << ": '" << r.text << "'";
        ui::MonospaceMetrics metrics;
        EXPECT_EQ(ui::layoutText(runs, metrics, 900, ui::Align::Center).lines, 1) << c.name;
    }
}

TEST(LevelOutcome, DestroyedBannerOfARealRivalNamesItOnce) {
    LevelWorld w;
    ASSERT_TRUE(w.start());
    enemy* rival = nullptr;
    for (const auto& o : w.engine.objects())
        if (auto* e = o->getComponent<enemy>(); e && !rival) rival = e;
    ASSERT_NE(rival, nullptr);
    const std::string name = rival->nameText;
    w.manager().enemyDie(name);
    const std::string shown = ui::stripRichText(w.text("/Canvas/ShowText"));
    EXPECT_EQ(shown.find("Zombie's"), std::string::npos) << shown;
    EXPECT_EQ(shown, ui::stripRichText(name).substr(0, ui::stripRichText(name).size() - 9) + "'s Zombies Destroyed");
}
