#include <gtest/gtest.h>

#include <string>

#include "game/level/LevelReport.h"
#include "game/level/LevelStats.h"
#include "game/level/lossHint.h"
#include "game/level/winStats.h"
#include "support/LevelWorld.h"

TEST(WinStats, ClockAndKeptBest) {
    struct Clock {
        int ms;
        const char* shown;
    } clocks[] = {{0, "0:00.0"}, {99, "0:00.0"}, {59999, "0:59.9"}, {83450, "1:23.4"}, {600000, "10:00.0"}};
    for (const auto& c : clocks) EXPECT_EQ(winStats::clock(c.ms), c.shown) << c.ms;

    struct Best {
        int stored, time, kept;
    } bests[] = {{0, 5000, 5000}, {-40, 5000, 5000}, {4000, 5000, 4000}, {6000, 5000, 5000}, {5000, 5000, 5000}};
    for (const auto& b : bests) EXPECT_EQ(winStats::keptBest(b.stored, b.time), b.kept) << b.stored << " " << b.time;
}

// A level won after a stretch of play, over a stored best: the panel's figures, the
// report's, and the store's best, which only ever improves.
TEST(WinStats, TheWinPanelShowsTheLevelsFiguresAndKeepsTheBestTime) {
    struct Case {
        const char* what;
        int storedBest;  // 0: none
        int keptBest;    // ms after the win; -1: this win's time
        bool newBest;
    };
    const Case cases[] = {
        {"first win of the level", 0, -1, true},
        {"slower than the best", 1500, 1500, false},
        {"faster than the best", 9000, -1, true},
        {"a damaged best counts as none", -7, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelWorld w;
        w.store.setInt("level", 3);
        if (c.storedBest) w.store.setInt("bestTime3", c.storedBest);
        ASSERT_TRUE(w.start());
        w.frames(120);
        LevelStats& st = w.engine.service<LevelStats>();
        st.playerBites = 7;
        st.coinsEarned = 12;
        gameManage& gm = w.manager();
        while (gm.enemyCountTemp > 0) gm.enemyDie("X");

        const WinFigures& f = gm.winFigures;
        EXPECT_NEAR(f.timeMs, 2000, 20);
        const int best = c.keptBest < 0 ? f.timeMs : c.keptBest;
        EXPECT_EQ(f.bestMs, best);
        EXPECT_EQ(f.newBest, c.newBest);
        EXPECT_EQ(w.store.getInt("bestTime3"), c.storedBest < 0 && !c.newBest ? c.storedBest : best);
        gm.enemyDie("X");  // a rival reported twice
        EXPECT_FALSE(w.store.has("bestTime4")) << "the best belongs to the level won, not the next";
        const std::string newBest = c.newBest ? "  <color=#9DFF6BFF>New best!</color>" : "";
        EXPECT_EQ(w.text("/Canvas/Win/StatsText"), "Time " + winStats::clock(f.timeMs) + "   Best " +
                                                        winStats::clock(best) + newBest +
                                                        "\nBites 7   Kills 12   Coins +102");

        nlohmann::json report;
        game::writeLevelReport(w.engine, report);
        ASSERT_TRUE(report.contains("stats"));
        EXPECT_DOUBLE_EQ(report["stats"]["time"].get<double>(), f.timeMs / 1000.0);
        EXPECT_EQ(report["stats"]["bites"], 7);
        EXPECT_EQ(report["stats"]["kills"], 12);
        EXPECT_EQ(report["stats"]["coins"], 12 + 90);
        EXPECT_DOUBLE_EQ(report["stats"]["best"].get<double>(), best / 1000.0);
        EXPECT_FALSE(report.contains("hint"));
    }
}

TEST(LossHint, EachRuleSpeaksOfWhatHappened) {
    struct Case {
        const char* what;
        LossFacts facts;
        const char* hint;
    };
    const Case cases[] = {
        {"outgrown", {6, 14, 3, 2}, "Bite more civilians before you fight: your horde was 6, theirs 14"},
        {"outgrown comes first, even without bites or skills", {5, 9, 0, 0},
         "Bite more civilians before you fight: your horde was 5, theirs 9"},
        {"never bit", {5, 5, 0, 1}, "Steer into the civilians to grow your horde: it bit none this time"},
        {"no skill used", {12, 8, 7, 0}, "Press Heal (1) and +1 (2) in a fight: you used neither this time"},
        {"big enough, too weak", {12, 8, 7, 3},
         "Your horde of 12 was big enough but too weak: upgrade life and attack in the menu"},
    };
    for (const Case& c : cases) EXPECT_EQ(lossHint::choose(c.facts), c.hint) << c.what;
}

// The level counts what the hint needs: its largest horde, its bites and its skill
// presses, and the largest rival horde left at the loss.
TEST(LossHint, TheLossPanelHintComesFromWhatTheLevelCounted) {
    LevelWorld w;
    w.store.setInt("level", 2);
    ASSERT_TRUE(w.start());
    for (enemy* e : w.rivals()) e->zombieCountTemp = 14;
    w.leader().zombieAdd();  // the starting five and one more
    w.leader().zombieDown();
    w.manager().gameLose();
    EXPECT_EQ(w.text("/Canvas/Lose/HintText"), "Bite more civilians before you fight: your horde was 6, theirs 14");

    nlohmann::json report;
    game::writeLevelReport(w.engine, report);
    EXPECT_EQ(report["hint"], "Bite more civilians before you fight: your horde was 6, theirs 14");
    EXPECT_FALSE(report.contains("stats"));

    LevelWorld skilled;
    ASSERT_TRUE(skilled.start());
    for (enemy* e : skilled.rivals()) e->zombieCountTemp = 2;
    skilled.engine.service<LevelStats>().playerBites = 4;
    skilled.manager().btnRecover(nullptr);
    skilled.manager().gameLose();
    EXPECT_EQ(skilled.text("/Canvas/Lose/HintText"),
              "Your horde of 5 was big enough but too weak: upgrade life and attack in the menu");
}
