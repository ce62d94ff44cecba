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
#include "game/horde/player.h"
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
    random::seed(7);  // a full game: the draws changed; seeds 3-6 and 8 win early without a bite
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

// An even rival horde parked at the edge of the bot's danger radius, once the bot
// is bold enough to take on an even match: it makes up its mind and keeps each
// choice for a while instead of dithering between flight and attack.
TEST(LevelScenario, TheBotHoldsItsChoiceAtTheEdgeOfDanger) {
    random::seed(1);
    RealLevel level(3, true);
    std::string error;
    ASSERT_TRUE(level.engine.scenes().loadSceneNow("game", error)) << error;
    level.engine.tick(1.0f / 60);
    GameObject* leader = level.engine.find("playerTarget");
    ASSERT_NE(leader, nullptr);
    auto* bot = leader->getComponent<AutoPlayer>();
    ASSERT_NE(bot, nullptr);
    for (const auto& o : level.engine.objects()) {
        if (o->getComponent<enemy>()) level.engine.remove(*o);
        if (auto* z = o->getComponent<zombie>(); z && z->target.get() != leader) level.engine.remove(*o);
    }
    level.engine.tick(1.0f / 60);
    const int mine = leader->getComponent<player>()->zombieCountTemp;
    // The rival stands still at the danger radius, the same size as the player's horde.
    GameObject* rival = level.engine.instantiate(level.engine.resources().load("enemyTarget"),
                                                 leader->position() + Vec3{bot->dangerRadius - 0.1f, 0, 0}, {});
    auto* e = rival->getComponent<enemy>();
    e->zombieObj.push_back(level.engine.resources().load("zombie0"));
    e->zombieCount = mine;
    e->level = 1;
    e->nameText = "Edge";
    level.engine.tick(1.0f / 60);
    e->speed = 0;
    bot->boldAfter = 0;
    bot->boldSize = 1;

    std::string last = bot->intent();
    float since = level.engine.time().frameTime;
    const float end = since + 12;
    float shortest = 1e9f;
    bool first = true;  // the choice held when the rival arrived began before the count
    while (level.engine.time().frameTime < end) {
        // Whatever the fighting does, the two hordes stay even.
        e->zombieCountTemp = leader->getComponent<player>()->zombieCountTemp;
        level.engine.tick(1.0f / 60);
        const float now = level.engine.time().frameTime;
        if (bot->intent() != last) {
            if (!first) shortest = std::min(shortest, now - since);
            first = false;
            last = bot->intent();
            since = now;
        }
    }
    EXPECT_GE(shortest, bot->holdFor - 0.05f);
    EXPECT_LE(bot->switches(), 3);
}

namespace {
struct Outcome {
    std::string outcome;
    float time;
};
// A bot game of the shipped level from a store with every type's life and attack at
// `upgrades`, to its outcome or the end of the attempt.
Outcome playWithUpgrades(int levelNumber, unsigned seed, int upgrades) {
    random::seed(seed);
    RealLevel level(levelNumber, true);
    for (int type = 0; type < 5; ++type) {
        level.store.setInt("zombieLifeLevel" + std::to_string(type), upgrades);
        level.store.setInt("zombieAtkLevel" + std::to_string(type), upgrades);
    }
    std::string error;
    EXPECT_TRUE(level.engine.scenes().loadSceneNow("game", error)) << error;
    const LevelStats& stats = level.engine.service<LevelStats>();
    while (level.engine.time().frameTime < 300 && std::string(stats.outcome) == "none") level.engine.tick(1.0f / 60);
    return {stats.outcome, static_cast<float>(stats.outcomeTime)};
}
}  // namespace

// What the menu sells decides a level: a seed of level 7 that the bot does not win in
// an attempt's 300 s with fresh zombies it wins once they are upgraded (the bot weighs
// hordes by life and bite, so it also takes on the fights its upgrades can win).
TEST(LevelScenario, UpgradesWinALevelTheBotLosesWithout) {
    const Outcome fresh = playWithUpgrades(7, 3, 0);
    EXPECT_NE(fresh.outcome, "won") << "at " << fresh.time << " s";
    const Outcome upgraded = playWithUpgrades(7, 3, 10);
    EXPECT_EQ(upgraded.outcome, "won") << "at " << upgraded.time << " s";
}
