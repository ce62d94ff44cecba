#include <gtest/gtest.h>

#include <string>

#include "game/level/AutoPlayer.h"
#include "support/LevelWorld.h"

using namespace engine;

// With a downed zombie a few steps away and a rival out of sight, the bot follows the
// rival's arrow first once its horde is arrowFirst times the rival's count (a level a
// player sees as won), and picks up the downed zombie first otherwise.
TEST(AutoPlayerChoice, FollowsAFarSmallRivalsArrowBeforeTheDownedOnceFarBigger) {
    struct Case {
        float arrowFirst;
        int rivalCount;
        const char* intent;
    };
    const Case cases[] = {
        {0, 5, "recruit"},
        {2, 5, "follow arrow"},
        {2, 12, "recruit"},  // 20 is under twice 12
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.arrowFirst) + " against " + std::to_string(c.rivalCount));
        LevelWorld w;
        ASSERT_TRUE(w.start());
        for (enemy* e : w.rivals()) w.engine.remove(e->gameObject());
        GameObject* leader = w.engine.find("playerTarget");
        leader->setPosition({-28, 0, -28});  // a corner of the ground, so the rival can stand out of sight on it
        GameObject* rival = w.engine.instantiate(w.engine.resources().load("enemyTarget"),
                                                 leader->position() + Vec3{42, 0, 42}, {});  // 59 m: out of sight
        enemy* e = rival->getComponent<enemy>();
        e->zombieObj = w.manager().zombieObj;
        e->level = 1;
        e->zombieCount = 1;
        e->speed = 0;
        GameObject* downed = w.engine.instantiate(w.engine.resources().load("zombie0"), leader->position() + Vec3{6, 0, 0}, {});
        w.frames(1);
        downed->getComponent<zombie>()->recoverDO = true;
        e->zombieCountTemp = c.rivalCount;
        w.leader().zombieCountTemp = 20;
        AutoPlayer& bot = leader->addComponent<AutoPlayer>();
        bot.arrowFirst = c.arrowFirst;
        w.frames(3);
        EXPECT_STREQ(bot.intent(), c.intent);
    }
}
