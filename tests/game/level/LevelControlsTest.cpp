#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "game/level/btnLock.h"
#include "support/LevelWorld.h"

using engine::GameObject;

namespace {

// A skill button as the level's HUD carries it: the lock overlay below it.
btnLock& skillButton(LevelWorld& w, const char* name) {
    GameObject& b = w.engine.createObject(name);
    auto& overlay = w.engine.createObject("Lock", &b).addComponent<engine::ui::Image>();
    overlay.setFillAmount(0.7f);  // whatever the scene holds, the creation step clears it
    auto& lock = b.addComponent<btnLock>();
    // The tests run a frame after this call and expect the 0.7 to be gone by then, so the overlay
    // has to be linked before that frame.
    lock.lockShow = &overlay;
    return lock;
}

float fill(const btnLock& l) { return l.lockShow->fillAmount(); }

// Returns a snapshot in the level's own order. Take a new one after frames in which the horde
// fought or grew, as the heal test does for its second press.
std::vector<zombie*> playerZombies(LevelWorld& w) {
    std::vector<zombie*> out;
    for (zombie* z : w.zombies())
        if (z->isPlayer) out.push_back(z);
    return out;
}

}  // namespace

TEST(LevelControls, HealOncePerCoolDownSkipsTheDownedAndLeavesRivalsAlone) {
    engine::random::seed(11);  // the horde fights during the cool-down: the same fight every run
    LevelWorld w;
    w.store.setInt("level", 2);
    ASSERT_TRUE(w.start());
    btnLock& lock = skillButton(w, "BtnRecover");
    w.frames(1);
    EXPECT_EQ(fill(lock), 0) << "no lock before the first use";
    gameManage& gm = w.manager();
    std::vector<zombie*> mine = playerZombies(w);
    ASSERT_GE(mine.size(), 2u);
    zombie* rival = nullptr;
    for (zombie* z : w.zombies())
        if (!z->isPlayer) rival = z;
    ASSERT_NE(rival, nullptr);
    // Everyone drops to one hit point, rivals included, so a heal shows as a jump to HP_player and
    // an untouched zombie still reads 1.
    for (zombie* z : w.zombies()) z->hpTemp = 1;
    mine[1]->recoverDO = true;  // downed

    gm.btnRecover(&lock);
    // btnRecoverDO is the ready flag: a press that heals clears it, and it is true again once the
    // cool-down has run out.
    EXPECT_FALSE(gm.btnRecoverDO);
    EXPECT_EQ(fill(lock), 1);
    EXPECT_EQ(mine[0]->hpTemp, mine[0]->HP_player);
    EXPECT_EQ(mine[1]->hpTemp, 1) << "the downed are not healed";
    EXPECT_EQ(rival->hpTemp, 1) << "rival zombies are not touched";

    w.frames(30);
    const float afterHalfSecond = fill(lock);
    // Thirty frames are half a second, so a cool-down of 10 seconds, for example, would leave the
    // overlay at 0.95.
    EXPECT_NEAR(afterHalfSecond, 1 - 0.5f / gm.btnRecoverCD, 0.01f);
    mine[0]->hpTemp = 1;
    gm.btnRecover(&lock);  // within the cool-down: ignored
    EXPECT_EQ(mine[0]->hpTemp, 1);
    EXPECT_EQ(fill(lock), afterHalfSecond);

    // A whole cool-down on top of the thirty frames already run, so rounding in the frame count
    // cannot leave it unfinished.
    w.frames(static_cast<int>(gm.btnRecoverCD * 60));
    EXPECT_TRUE(gm.btnRecoverDO);
    EXPECT_EQ(fill(lock), 0);
    EXPECT_FALSE(lock.coolingDown);
    // Ready again: heals whoever of the horde stands now (the horde fought meanwhile).
    zombie* standing = nullptr;
    for (zombie* z : playerZombies(w))
        if (!z->dieDO && !z->recoverDO) standing = z;
    ASSERT_NE(standing, nullptr);
    standing->hpTemp = 1;
    gm.btnRecover(&lock);
    EXPECT_EQ(standing->hpTemp, standing->HP_player);
}

TEST(LevelControls, PauseFreezesBothOverlaysAndResumeRunsThemOn) {
    LevelWorld w;
    ASSERT_TRUE(w.start());
    btnLock& heal = skillButton(w, "BtnRecover");
    btnLock& add = skillButton(w, "BtnAddZombie");
    w.frames(1);
    gameManage& gm = w.manager();
    gm.btnRecover(&heal);
    gm.btnAddZombie(&add);
    w.frames(10);
    gm.btnPause();
    const float h = fill(heal), a = fill(add);
    ASSERT_LT(h, 1);
    ASSERT_LT(a, 1);
    w.frames(300);
    EXPECT_EQ(fill(heal), h);
    EXPECT_EQ(fill(add), a);
    EXPECT_EQ(w.engine.time().timeScale, 0);
    gm.btnResume();  // no ad controller: resume only restores the speed
    EXPECT_EQ(w.engine.time().timeScale, 1);
    w.frames(10);
    EXPECT_LT(fill(heal), h);
    EXPECT_LT(fill(add), a);
}

TEST(LevelControls, AddZombieJoinsTheHordeAndCanPushTheHolderToItsNextScale) {
    LevelWorld w;
    ASSERT_TRUE(w.start());
    btnLock& lock = skillButton(w, "BtnAddZombie");
    w.frames(1);
    player& p = w.leader();
    while (p.zombieCountTemp < 9) p.zombieAdd();
    ASSERT_EQ(p.targetPoints->localScale().x, 1);
    const size_t before = playerZombies(w).size();
    w.manager().btnAddZombie(&lock);
    w.frames(1);
    EXPECT_EQ(p.zombieCountTemp, 10);
    EXPECT_EQ(p.targetPoints->localScale().x, 2);
    EXPECT_EQ(playerZombies(w).size(), before + 1);
    w.manager().btnAddZombie(&lock);  // cooling down
    EXPECT_EQ(p.zombieCountTemp, 10);
}

TEST(LevelControls, NavigationButtonsRestoreTheSpeedAndLoadWithNoAdvert) {
    struct Case {
        void (gameManage::*press)();
        const char* name;
        const char* scene;
        float speedAtOnce;  // right after the press, before the load
    };
    const Case cases[] = {
        {&gameManage::btnRestart, "btnRestart", "game", 0},  // the new level's start resets it
        {&gameManage::btnMain, "btnMain", "main", 1},
        {&gameManage::btnNext, "btnNext", "game", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelWorld w;
        w.assets.scene("main", R"({"objects": [{"name": "MenuMarker"}]})");
        ASSERT_TRUE(w.start());
        const int loads = w.engine.scenes().loadCount();
        w.manager().btnPause();
        engine::LogCapture log;
        (w.manager().*c.press)();
        EXPECT_EQ(w.engine.time().timeScale, c.speedAtOnce);
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, std::string("gameManage.") + c.name));
        w.frames(2);
        EXPECT_EQ(w.engine.scenes().loadCount(), loads + 1);
        EXPECT_EQ(w.engine.scenes().activeScene(), c.scene);
        EXPECT_EQ(w.engine.time().timeScale, 1);
    }
}
