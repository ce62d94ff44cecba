#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/state/ProgressKeys.h"
#include "support/LevelWorld.h"

using namespace engine;

namespace {
const std::string kSuffix = "<color=#81C194FF><size=10>'s Zombie</size></color>";
// The order matters as much as the names: rivals draw from consecutive blocks of this list, so
// moving an entry changes which rival may carry it. There are 25 entries, the number the block
// size below is worked out from.
const std::vector<std::string> kNames = {"Malcolm", "Linda", "Lily",   "Joan",    "Betty",   "Whitney", "Charles",
                                         "Vincent", "James", "Gary",   "Mark",    "William", "Henry",   "Martin",
                                         "Bill",    "Joseph", "Gigi",  "Rachel",  "Reese",   "Jennie",  "Michelle",
                                         "Carmen",  "Jeff",  "Eric",   "Jackie"};

// Compares the whole text, suffix included. An unknown name gives -1, which is below the start of
// the first block and so fails the range check of whichever rival carries it.
int nameIndex(const std::string& nameText) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (nameText == kNames[i] + kSuffix) return static_cast<int>(i);
    return -1;
}
}  // namespace

TEST(LevelStart, EmptyStoreStartsLevelOneInShanghai) {
    LevelWorld w;
    ASSERT_TRUE(w.start()) << w.lastError;
    EXPECT_EQ(w.text("/Canvas/LevelText"), "Level  1 - Shanghai");
    EXPECT_EQ(w.text("/Canvas/CoinText"), "0");
    EXPECT_EQ(w.store.getInt("level"), 1);
    // With an empty store the level counts as 1, which has a single rival; the manager's counter
    // has to agree with the objects really placed.
    EXPECT_EQ(w.rivals().size(), 1u);
    EXPECT_EQ(w.manager().enemyCountTemp, 1);
    EXPECT_TRUE(w.engine.findByPath("/Canvas/ControlTip")->activeSelf());
    EXPECT_TRUE(w.engine.findByPath("/Canvas/PlayTip")->activeSelf());
    EXPECT_FLOAT_EQ(w.leader().moveStick->moveSpeed(), 3.0f);
    EXPECT_EQ(w.leader().zombieCountTemp, 5);
    for (zombie* z : w.zombies())
        if (z->isPlayer) {
            EXPECT_EQ(z->zombieNum, 0);  // level 1 draws from the first template only
        }
    // Every walk point is active again after the rivals were placed.
    EXPECT_EQ(w.engine.findWithTag("enemyWalkPoint").size(), 8u);
    // Only what the level start writes is stored.
    EXPECT_EQ(w.store.all().size(), 1u);
}

TEST(LevelStart, RivalCountsAndNameBlocksByLevel) {
    struct Case {
        // The rival count follows the level up to 7 and stays there, so level 30 still has 7.
        int level, rivals;
    } cases[] = {{1, 1}, {2, 2}, {6, 6}, {7, 7}, {30, 7}};
    for (const auto& c : cases) {
        for (int seed = 0; seed < 4; ++seed) {
            SCOPED_TRACE("level " + std::to_string(c.level) + " seed " + std::to_string(seed));
            // Gives a different but repeatable draw for each level and seed pair: level 7 with
            // seed 2 uses 69.
            random::seed(static_cast<unsigned>(seed * 31 + c.level));
            LevelWorld w;
            w.store.setInt("level", c.level);
            ASSERT_TRUE(w.start()) << w.lastError;
            auto rivals = w.rivals();
            ASSERT_EQ(static_cast<int>(rivals.size()), c.rivals);
            // Integer division gives the block size. With 7 rivals it is 3, so rival 2 draws from
            // entries 6 to 8, and the last block ends at entry 20, leaving the final four names
            // unused.
            const int F = 25 / c.rivals;
            std::set<std::string> seen;
            for (int i = 0; i < c.rivals; ++i) {
                int idx = nameIndex(rivals[static_cast<size_t>(i)]->nameText);
                EXPECT_GE(idx, i * F);
                EXPECT_LT(idx, i * F + F);
                seen.insert(rivals[static_cast<size_t>(i)]->nameText);
                // Handed the level, which its creation step clamps to the three templates.
                EXPECT_EQ(rivals[static_cast<size_t>(i)]->level, std::min(c.level, 3));
                // Horde size B-2 .. B+1 with B from the level's (capped) entry.
                const int B = std::vector<int>{4, 4, 5, 6, 7, 8, 9, 10}[static_cast<size_t>(std::min(c.level, 7))];
                EXPECT_GE(rivals[static_cast<size_t>(i)]->zombieCount, B - 2);
                EXPECT_LE(rivals[static_cast<size_t>(i)]->zombieCount, B + 1);
            }
            // Blocks do not overlap, so two rivals can never share a name. A smaller set means one
            // drew outside its own block.
            EXPECT_EQ(static_cast<int>(seen.size()), c.rivals);
            // Distinct walk points, and one rival list row each.
            std::set<std::pair<float, float>> spots;
            for (enemy* e : rivals) spots.insert({e->gameObject().position().x, e->gameObject().position().z});
            EXPECT_EQ(static_cast<int>(spots.size()), c.rivals);
            // The list holds one child more than there are rivals.
            EXPECT_EQ(static_cast<int>(w.engine.findByPath("/Canvas/RivalList")->children().size()), c.rivals + 1);
            EXPECT_EQ(w.text("/Canvas/CoinText"), "0");
        }
    }
}

TEST(LevelStart, RivalTexturesFollowSpawnOrderThenRandom) {
    random::seed(3);
    LevelWorld w;
    w.store.setInt("level", 5);
    ASSERT_TRUE(w.start()) << w.lastError;
    auto rivals = w.rivals();
    ASSERT_EQ(rivals.size(), 5u);
    EXPECT_EQ(rivals[0]->zombieColor.name, "skin_rival0");
    EXPECT_EQ(rivals[1]->zombieColor.name, "skin_rival1");
    EXPECT_EQ(rivals[2]->zombieColor.name, "skin_rival2");
    // From the fourth rival on the texture is a random pick, so only the prefix is checked; rfind
    // with position 0 matches at the start of the name and nowhere else.
    for (int i = 3; i < 5; ++i) EXPECT_EQ(rivals[static_cast<size_t>(i)]->zombieColor.name.rfind("skin_rival", 0), 0u);
}

TEST(LevelStart, CaptionNamesTheCityAndPastTheTableARandomOne) {
    struct Case {
        int level;
        const char* caption;
    } cases[] = {{3, "Level  3 - Nagasaki"}, {25, "Level  25 - Melbourne"}, {2, "Level  2 - bombay"}};
    for (const auto& c : cases) {
        LevelWorld w;
        w.store.setInt("level", c.level);
        ASSERT_TRUE(w.start());
        EXPECT_EQ(w.text("/Canvas/LevelText"), c.caption);
        EXPECT_FALSE(w.engine.findByPath("/Canvas/ControlTip")->activeSelf());  // hints on level 1 only
    }
    std::set<std::string> cities;
    // A single draw past the city table proves little. Forty seeded starts must show more than ten
    // different cities, which a fixed or barely varying choice would fail.
    for (int seed = 0; seed < 40; ++seed) {
        random::seed(static_cast<unsigned>(seed));
        LevelWorld w;
        w.store.setInt("level", 31);
        ASSERT_TRUE(w.start());
        std::string caption = w.text("/Canvas/LevelText");
        ASSERT_EQ(caption.rfind("Level  31 - ", 0), 0u) << caption;
        // The prefix "Level  31 - " is 12 characters long, counting both spaces after the first
        // word, so what remains is the city.
        cities.insert(caption.substr(12));
    }
    EXPECT_GT(cities.size(), 10u);
}

TEST(LevelStart, StoredValuesOutsideTheirRangeAreClampedWithAWarning) {
    struct Case {
        // Each row puts at least one value out of range: level -3 counts as 1, speedLevel 12 gives
        // the speed 6 and -1 gives the base speed 3, and a negative coin count shows as 0.
        int level, speedLevel, coin;
        float speed;
        const char* caption;
        const char* coinShown;
    } cases[] = {{-3, 0, 0, 3.0f, "Level  1 - Shanghai", "0"},
                 {2, 12, 5, 6.0f, "Level  2 - bombay", "5"},
                 {2, -1, 0, 3.0f, "Level  2 - bombay", "0"},
                 {2, 0, -2147483647, 3.0f, "Level  2 - bombay", "0"}};
    for (const auto& c : cases) {
        LevelWorld w;
        w.store.setInt("level", c.level);
        w.store.setInt("speedLevel", c.speedLevel);
        w.store.setInt("coin", c.coin);
        // Has to exist before the start, because the warnings are logged while the stored values
        // are read.
        LogCapture capture;
        ASSERT_TRUE(w.start());
        EXPECT_EQ(w.text("/Canvas/LevelText"), c.caption);
        EXPECT_EQ(w.text("/Canvas/CoinText"), c.coinShown);
        EXPECT_FLOAT_EQ(w.leader().moveStick->moveSpeed(), c.speed);
        EXPECT_GE(capture.count(LogLevel::Warning), 1);
    }
}

TEST(LevelStart, FewerWalkPointsThanRivalsShareThem) {
    // Three walk points for the seven rivals of level 7. Placing them has to reuse points instead
    // of running out, and the three must be active again afterwards.
    LevelWorld w(3);
    w.store.setInt("level", 7);
    LogCapture capture;
    ASSERT_TRUE(w.start());
    EXPECT_EQ(w.rivals().size(), 7u);
    EXPECT_EQ(w.engine.findWithTag("enemyWalkPoint").size(), 3u);
}

// Past the end of the size table the campaign keeps climbing by its rule: the base size by
// zombieCountGrowth a level, a rival more every enemyCountEvery levels, never past
// enemyCountMax nor past the colours (two rivals would share one).
TEST(LevelStart, PastTheTablesRivalsKeepGrowingInSizeAndNumber) {
    struct Case {
        int level, colours, rivals, base;
    } cases[] = {{7, 9, 7, 10}, {8, 9, 7, 12}, {10, 9, 8, 16}, {13, 9, 9, 22}, {40, 9, 9, 76}, {13, 8, 8, 22}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.colours) + " colours");
        random::seed(static_cast<unsigned>(c.level));
        LevelWorld w(12);
        w.store.setInt("level", c.level);
        ASSERT_TRUE(w.load("game", w.sceneText())) << w.lastError;
        gameManage& m = w.manager();
        m.zombieCountGrowth = 2;
        m.enemyCountEvery = 3;
        m.enemyCountMax = 9;
        m.zombieColor.resize(static_cast<size_t>(c.colours), m.zombieColor[0]);
        w.frames(1);
        const auto rivals = w.rivals();
        EXPECT_EQ(static_cast<int>(rivals.size()), c.rivals);
        for (enemy* e : rivals) {
            EXPECT_GE(e->zombieCount, c.base - 2);
            EXPECT_LE(e->zombieCount, c.base + 1);
        }
    }
}
