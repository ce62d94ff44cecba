#include <gtest/gtest.h>

#include "app/HeadlessRun.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "game/level/AutoPlayer.h"
#include "game/level/LevelStats.h"
#include "game/registerGame.h"
#include "game/horde/zombie.h"
#include "game/rivals/enemy.h"

using namespace engine;

namespace {
// The real level, assets and all, on an in-memory store.
struct RealLevel {
    MemoryStore store;
    Engine engine{std::string(SHAMBLE_SOURCE_DIR) + "/assets"};
    RealLevel(int level, bool bot) {
        log::setStderrLevel(LogLevel::Error);
        store.setInt("level", level);
        engine.setStore(&store);
        game::registerGame(engine);
        if (bot) game::enableAutoplay(engine);
    }
    ~RealLevel() { log::setStderrLevel(LogLevel::Info); }
};
}  // namespace

// The bot plays level 1 of the shipped city to a win, and the store shows it.
TEST(LevelScenario, TheBotWinsTheFirstLevel) {
    random::seed(1);
    RealLevel level(1, true);
    app::Options o;
    o.headless = true;
    o.scene = "game";
    o.seconds = 300;
    // Stop as soon as the outcome is known.
    std::string error;
    ASSERT_TRUE(level.engine.scenes().loadSceneNow("game", error)) << error;
    const LevelStats& stats = level.engine.service<LevelStats>();
    while (level.engine.time().frameTime < o.seconds && std::string(stats.outcome) == "none") level.engine.tick(1.0f / 60);
    EXPECT_STREQ(stats.outcome, "won");
    EXPECT_LT(stats.outcomeTime, 240.0);
    // No bite is asserted: frightened civilians outrun a horde at the starting speed, and
    // the first rival is beaten by fighting.
    EXPECT_GT(stats.kills, 0);
    EXPECT_EQ(level.store.getInt("level"), 2);
    EXPECT_EQ(level.store.getInt("coin"), 50 + stats.coinsEarned);
    nlohmann::json report = app::buildReport(level.engine, "game");
    EXPECT_EQ(report["outcome"], "won");
    EXPECT_EQ(report["counts"]["coinsEarned"], stats.coinsEarned);
}

// A big rival horde dropped on the player's small one wipes it out: the loss is declared.
TEST(LevelScenario, AHordeWipedOutLosesTheLevel) {
    random::seed(3);
    RealLevel level(1, false);
    std::string error;
    ASSERT_TRUE(level.engine.scenes().loadSceneNow("game", error)) << error;
    level.engine.tick(1.0f / 60);
    GameObject* leader = level.engine.find("playerTarget");
    ASSERT_NE(leader, nullptr);
    // The level's own rival leaves the field, so that no win can come first.
    for (const auto& o : level.engine.objects()) {
        if (o->getComponent<enemy>()) level.engine.remove(*o);
        if (auto* z = o->getComponent<zombie>(); z && z->target.get() != leader) level.engine.remove(*o);
    }
    level.engine.tick(1.0f / 60);
    GameObject* rival = level.engine.instantiate(level.engine.resources().load("enemyTarget"), leader->position(), {});
    auto* e = rival->getComponent<enemy>();
    for (const char* t : {"zombie0", "zombie1", "zombie2", "zombie3", "zombie4"})
        e->zombieObj.push_back(level.engine.resources().load(t));
    e->zombieCount = 40;  // ten times the player's
    e->level = 5;
    e->nameText = "Brute";
    const LevelStats& stats = level.engine.service<LevelStats>();
    while (level.engine.time().frameTime < 120 && std::string(stats.outcome) == "none") level.engine.tick(1.0f / 60);
    EXPECT_STREQ(stats.outcome, "lost");
    EXPECT_EQ(level.store.getInt("level"), 1);  // a loss keeps the level
    for (int i = 0; i < 150; ++i) level.engine.tick(1.0f / 60);
    GameObject* lose = level.engine.findByPath("/Canvas/Lose");
    ASSERT_NE(lose, nullptr);
    EXPECT_TRUE(lose->activeSelf());
}
