#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/presentation/HPshow.h"
#include "support/LevelWorld.h"

using namespace engine;

// The scale follows count / 10 + 1 in whole numbers: 9 zombies give 1, 10 give 2 and 29 give 3. It
// has to shrink again when the count falls back below a step.
TEST(HordeLeader, HolderScaleStepsEveryTenZombies) {
    LevelWorld w;
    ASSERT_TRUE(w.start());
    player& p = w.leader();
    GameObject* holder = w.engine.find("Holder");
    ASSERT_EQ(p.zombieCountTemp, 5);
    EXPECT_FLOAT_EQ(holder->localScale().x, 1);
    for (int i = 0; i < 4; ++i) p.zombieAdd();
    EXPECT_FLOAT_EQ(holder->localScale().x, 1);  // 9
    p.zombieAdd();
    EXPECT_FLOAT_EQ(holder->localScale().x, 2);  // 10
    p.addZombie();
    EXPECT_EQ(p.zombieCountTemp, 11);
    p.zombieDown();
    p.zombieDown();
    EXPECT_FLOAT_EQ(holder->localScale().x, 1);  // 9 again
    for (int i = 0; i < 20; ++i) p.zombieAdd();
    EXPECT_FLOAT_EQ(holder->localScale().x, 3);  // 29
}

TEST(HordeLeader, LastZombieDownHidesTheArrowAndDeclaresTheLossWhichStands) {
    LevelWorld w;
    w.store.setInt("coin", 7);
    ASSERT_TRUE(w.start());
    player& p = w.leader();
    for (int i = 0; i < 4; ++i) p.zombieDown();
    EXPECT_TRUE(w.engine.find("Arrow")->activeSelf());
    w.store.setInt("coin", 0);
    p.zombieDown();
    EXPECT_FALSE(w.engine.findByPath("/playerTarget/Arrow")->activeSelf());
    EXPECT_EQ(w.store.getInt("coin"), 7);  // the loss wrote the balance
    // A horde brought back by the skill that earns coins and falls again: the loss
    // already stored stays as it was.
    p.addZombie();
    w.manager().coinAdd();
    p.zombieDown();
    EXPECT_EQ(p.zombieCountTemp, 0);
    EXPECT_EQ(w.store.getInt("coin"), 7);
}

TEST(HordeLeader, SpeedFollowsTheUpgradeTable) {
    for (int level : {0, 5, 10}) {
        LevelWorld w;
        w.store.setInt("speedLevel", level);
        ASSERT_TRUE(w.start());
        EXPECT_FLOAT_EQ(w.leader().moveStick->moveSpeed(), 3.0f + 0.3f * static_cast<float>(level));
    }
}

TEST(HordeLeader, HigherLevelsDrawFromMoreTemplates) {
    random::seed(11);
    LevelWorld w;
    w.store.setInt("level", 9);  // more than the three templates: all of them, evenly
    ASSERT_TRUE(w.start());
    player& p = w.leader();
    EXPECT_EQ(p.level, 3);
    // With the 5 starting units this makes about 65, or some 21 per type if drawn evenly, so more
    // than 10 of each leaves wide room. The fixed seed keeps the draws repeatable.
    for (int i = 0; i < 60; ++i) p.addZombie();
    w.frames(1);
    int byType[3] = {};
    for (zombie* z : w.zombies())
        if (z->isPlayer) ++byType[z->zombieNum];
    for (int t : byType) EXPECT_GT(t, 10);
}

// Life is 100 * (1 + 0.1 * 3) = 130 and attack is 10 * (1 + 0.1 * 10) = 20.
TEST(ZombieUnit, PlayerLifeAndAttackGrowATenthPerUpgradeLevel) {
    LevelWorld w;
    w.store.setInt("zombieLifeLevel0", 3);
    w.store.setInt("zombieAtkLevel0", 10);
    ASSERT_TRUE(w.start());
    w.frames(1);
    int seen = 0;
    for (zombie* z : w.zombies()) {
        if (!z->isPlayer) continue;
        ++seen;
        EXPECT_FLOAT_EQ(z->hpTemp, 130.0f);  // no flooring for the player's units
        EXPECT_FLOAT_EQ(z->atkCountTemp, 20.0f);
        // The health bar takes the unit's life and horde.
        EXPECT_TRUE(z->hpShow->isPlayer);
        EXPECT_FLOAT_EQ(z->hpShow->HP, 130.0f);
    }
    // Without this count the test would also pass if the loop met no player units at all.
    EXPECT_EQ(seen, 5);
}

// The rows fit life * (1 + level / 60), rounded down: 35 at level 7 is 39.08 and becomes 39, and
// 100 at level 30 becomes 150. The 10.5 row shows that rounding applies even at level 0.
TEST(ZombieUnit, RivalStatsFloorTheLevelFormula) {
    struct Case {
        float hp;
        int level;
        float expected;
    } cases[] = {{35, 7, 39}, {35, 0, 35}, {100, 30, 150}, {10.5f, 0, 10}};
    for (const auto& c : cases) {
        LevelWorld w;
        ASSERT_TRUE(w.start());
        Template t = w.engine.resources().load("zombie0");
        GameObject* o = w.engine.instantiate(t, {}, {});
        zombie* z = o->getComponent<zombie>();
        z->HP = c.hp;
        z->isPlayer = false;
        z->level = c.level;
        z->target = w.engine.find("playerTarget")->ref();
        w.frames(1);
        EXPECT_FLOAT_EQ(z->hpTemp, c.expected) << c.hp << " at " << c.level;
    }
}

TEST(ZombieUnit, TargetPointsAreTheLeaderAndItsActivePointsDrawnEveryFewSeconds) {
    random::seed(5);
    LevelWorld w;
    ASSERT_TRUE(w.start());
    w.engine.find("P4")->setActive(false);
    Template t = w.engine.resources().load("zombie0");
    GameObject* o = w.engine.instantiate(t, {}, {});
    zombie* z = o->getComponent<zombie>();
    z->target = w.engine.find("playerTarget")->ref();
    z->isPlayer = true;
    w.frames(1);
    // Leader, Arrow, Holder, P1..P3: P4 is inactive.
    ASSERT_EQ(z->targetPointS.size(), 6u);
    EXPECT_EQ(z->targetPointS[0].get(), w.engine.find("playerTarget"));
    const auto now = [&] { return static_cast<float>(w.engine.time().time); };
    const float first = z->timeTemp - now();
    EXPECT_GE(first, 1.9f);
    EXPECT_LE(first, 5.1f);
    float armed = z->timeTemp;
    w.frames(static_cast<int>((armed - now()) * 60) + 3);
    EXPECT_GE(z->timeTemp - armed, 2.9f);
    EXPECT_LE(z->timeTemp - armed, 4.1f);
}

TEST(ZombieUnit, RunIsSetOnlyWhenTheUnitMoved) {
    LevelWorld w;
    ASSERT_TRUE(w.start());
    zombie* z = nullptr;
    for (zombie* c : w.zombies())
        if (c->isPlayer) z = c;
    ASSERT_NE(z, nullptr);
    z->targetPointS.clear();  // nowhere to go
    z->targetPoint = nullptr;
    z->gameObject().getComponent<NavMeshAgent>()->setEnabled(false);  // and nothing to push it
    w.frames(60);
    EXPECT_FALSE(z->ani->getBool("run"));
    z->gameObject().translate({1, 0, 0});
    // Called directly, so the step sees just this one metre of movement.
    z->fixedUpdate();
    EXPECT_TRUE(z->ani->getBool("run"));
}

TEST(HealthBar, HitShowsForThreeSecondsAndAKillHidesAtOnce) {
    LevelWorld w;
    ASSERT_TRUE(w.start());
    w.frames(10);
    HPshow* bar = w.zombies()[0]->hpShow.get();
    EXPECT_FLOAT_EQ(bar->HPAll, bar->HP);
    bar->hit(10);
    EXPECT_TRUE(bar->bloodPlayDO);
    // 170 frames are 2.83 seconds, still inside the three; the next 15 bring it to 3.08.
    w.frames(170);
    EXPECT_TRUE(bar->bloodPlayDO);
    w.frames(15);
    EXPECT_FALSE(bar->bloodPlayDO);
    bar->hit(1000);
    EXPECT_FALSE(bar->bloodPlayDO);
    // A hit larger than the life left stops at zero instead of going negative.
    EXPECT_FLOAT_EQ(bar->HP, 0);
}
