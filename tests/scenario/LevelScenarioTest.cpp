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
#include "support/ShippedLevel.h"

using namespace engine;

namespace {
using RealLevel = ShippedLevel;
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

namespace {
// The bot's level with the level's own rivals gone and one standing rival of
// `count` type-0 zombies parked `away` metres east of the player's leader.
struct ParkedRival {
    GameObject* leader = nullptr;
    AutoPlayer* bot = nullptr;
    enemy* rival = nullptr;
    int mine = 0;
};

ParkedRival parkRival(RealLevel& level, float away, int (*count)(int mine)) {
    ParkedRival p;
    std::string error;
    EXPECT_TRUE(level.engine.scenes().loadSceneNow("game", error)) << error;
    level.engine.tick(1.0f / 60);
    p.leader = level.engine.find("playerTarget");
    if (!p.leader) return p;
    p.bot = p.leader->getComponent<AutoPlayer>();
    for (const auto& o : level.engine.objects()) {
        if (o->getComponent<enemy>()) level.engine.remove(*o);
        if (auto* z = o->getComponent<zombie>(); z && z->target.get() != p.leader) level.engine.remove(*o);
    }
    level.engine.tick(1.0f / 60);
    p.mine = p.leader->getComponent<player>()->zombieCountTemp;
    GameObject* rival = level.engine.instantiate(level.engine.resources().load("enemyTarget"),
                                                 p.leader->position() + Vec3{away, 0, 0}, {});
    p.rival = rival->getComponent<enemy>();
    // Two entries of the same template: a horde of level 1 would be cut to two zombies.
    p.rival->zombieObj.assign(2, level.engine.resources().load("zombie0"));
    p.rival->zombieCount = count(p.mine);
    p.rival->level = 2;
    p.rival->nameText = "Parked";
    level.engine.tick(1.0f / 60);
    p.rival->speed = 0;
    return p;
}
}  // namespace

// An even rival horde parked at the edge of the bot's danger radius, once the bot
// is bold enough to take on an even match: it makes up its mind and keeps each
// choice for a while instead of dithering between flight and attack.
TEST(LevelScenario, TheBotHoldsItsChoiceAtTheEdgeOfDanger) {
    random::seed(1);
    RealLevel level(3, true);
    const ParkedRival p = parkRival(level, AutoPlayer{}.dangerRadius - 0.1f, [](int mine) { return mine; });
    ASSERT_NE(p.bot, nullptr);
    AutoPlayer* bot = p.bot;
    GameObject* leader = p.leader;
    enemy* e = p.rival;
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

// A rival half as big again as the bot's horde (about twice its power) is fled from
// at the start of a level; a bot that has been at the level long enough takes it on,
// as an impatient player does, rather than running until the attempt ends.
TEST(LevelScenario, ABotStuckLongTakesOnAStrongerRival) {
    random::seed(2);
    RealLevel level(1, true);
    const ParkedRival p = parkRival(level, 8, [](int mine) { return mine + mine / 2; });
    ASSERT_NE(p.bot, nullptr);
    p.bot->boldAfter = 0;
    p.bot->boldSize = 1;
    auto run = [&](float seconds) {
        const float end = level.engine.time().frameTime + seconds;
        while (level.engine.time().frameTime < end) {
            // No civilian to gather on the way: the only choice is the rival.
            for (const auto& o : level.engine.objects())
                if (o->tag() == "people") level.engine.remove(*o);
            p.rival->zombieCountTemp = p.mine + p.mine / 2;
            level.engine.tick(1.0f / 60);
        }
    };
    run(0.5f);
    EXPECT_STREQ(p.bot->intent(), "flee");
    // As if the level had dragged on: the nerve is at its height from now on.
    p.bot->riskFrom = 0;
    p.bot->riskFull = 0.01f;
    run(p.bot->holdFor + 0.5f);
    EXPECT_STREQ(p.bot->intent(), "hunt");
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
    const Outcome fresh = playWithUpgrades(7, 5, 0);
    EXPECT_NE(fresh.outcome, "won") << "at " << fresh.time << " s";
    const Outcome upgraded = playWithUpgrades(7, 5, 10);
    EXPECT_EQ(upgraded.outcome, "won") << "at " << upgraded.time << " s";
}
