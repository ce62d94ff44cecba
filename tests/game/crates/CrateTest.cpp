/*
 * Checks a crate's reward bookkeeping and its draw: how percentages are shared out among items,
 * what gets logged, and which item a given roll picks. A table of cases each builds a fresh crate,
 * compares its stored percentages and build messages, then scripts one roll at a time through
 * getReward. The separate tests below cover place reuse, duplicates, range checks and the debug
 * report. Log text is compared whole, so rewording a message in the crate code breaks the matching
 * constant or literal here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/crates/Crate.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

// Ids in the order forEach visits the places, which is also the order the draw adds percentages up
// in.
std::vector<std::string> order(const Crate& c) {
    std::vector<std::string> ids;
    c.rewards.forEach([&](const CrateItem& i) { ids.push_back(i.getId()); });
    return ids;
}
// The percentages as stored on the items, so a total that misses 100 stays visible to the test.
std::vector<float> percentages(const Crate& c) {
    std::vector<float> p;
    c.rewards.forEach([&](const CrateItem& i) { p.push_back(i.getProbability()); });
    return p;
}
// Flattens each entry to "level: text", so one comparison covers severity, wording, order and the
// number of entries.
std::vector<std::string> messages(const LogCapture& log) {
    std::vector<std::string> m;
    for (const auto& e : log.entries()) m.push_back(std::string(engine::log::levelName(e.level)) + ": " + e.message);
    return m;
}
// Adds i0, i1 and so on at level 0. No layer 0 is ever given a percentage in these tests, so the
// items split whatever the set layers leave over.
void freeItems(Crate& c, int n) {
    for (int i = 0; i < n; ++i) c.addReward(CrateItem("i" + std::to_string(i), 0));
}

// The crate name is part of the text, so these constants fit only a crate called "T". This pair
// comes from calculateAutomaticRewardProbability, the longer pair below from a failed draw.
const std::string kTooLow = "error: Probabilities setted on crate T are too low!";
const std::string kTooBig = "error: Probabilities setted on crate T are too big!";
const std::string kDrawTooLow =
    "error: Probabilities setted on crate T are too low! Try to use calculateAutomaticRewardProbability() or set it manual!";
const std::string kDrawTooBig =
    "error: Probabilities setted on crate T are too big! Try to use calculateAutomaticRewardProbability() or set it manual!";
// Logged by the item's own setter, which is why no crate name appears in it.
const std::string kItemRange =
    "error: Trying to set a invalid probability! Try it beetween 0 and 100! Probability set to 0!";

// One scripted roll and the item it should land on.
struct Draw {
    int r;
    std::optional<std::string> id;  // none: the draw fails
};
// The table fills this struct by position, so a field moved or inserted here shifts the values of
// every case.
struct Case {
    const char* name;
    std::function<void(Crate&)> build;  // ends with calculateAutomaticRewardProbability where it matters
    std::vector<float> percent;         // each item's stored percentage, in order
    std::vector<std::string> buildLog;  // everything the build logged
    std::vector<Draw> draws;
    // Stays empty in cases where every draw succeeds, since it is read only for a failing one.
    std::string drawLog;                // what each failing draw logs
};

// Named in test listings by its name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CrateCases : public testing::TestWithParam<Case> {};

TEST_P(CrateCases, PercentagesMessagesAndDraws) {
    const Case& c = GetParam();
    Crate crate("T");
    LogCapture log;
    c.build(crate);
    // An exact float comparison: expected thirds, sixths and the like are written as the same
    // float division, such as 100.0f / 6, rather than as rounded decimals.
    EXPECT_EQ(percentages(crate), c.percent);
    EXPECT_EQ(messages(log), c.buildLog);
    for (const Draw& d : c.draws) {
        SCOPED_TRACE("r = " + std::to_string(d.r));
        // Drops the build's messages and those of the previous draw, so the checks below see this
        // draw alone.
        log.clear();
        engine::random::ScriptedDraws roll({d.r});
        std::optional<CrateItem> got = crate.getReward();
        // Has to be an ASSERT: it ends the test on a mismatch, before *d.id could be read while
        // empty.
        ASSERT_EQ(got.has_value(), d.id.has_value());
        if (got) {
            EXPECT_EQ(got->getId(), *d.id);
            EXPECT_EQ(roll.remaining(), 0u) << "the draw rolls once";
            EXPECT_TRUE(log.entries().empty());
        } else {
            // The total is checked before the random number is taken, so the scripted roll is
            // still waiting.
            EXPECT_EQ(roll.remaining(), 1u) << "a crate that does not total 100 rolls nothing";
            EXPECT_EQ(messages(log), std::vector<std::string>{c.drawLog});
        }
    }
}

// The last argument names each test after its case, so case names must be unique and hold only
// characters that are valid in a test name.
INSTANTIATE_TEST_SUITE_P(
    Crate, CrateCases,
    testing::Values(
        Case{"OneItemPerLayer",
             [](Crate& c) {
                 // Running totals are 60, 90 and 100, and a roll belongs to the first total it
                 // does not exceed: 60 still gives a, 61 gives b, 91 gives c.
                 c.addReward(CrateItem("a", 1));
                 c.addReward(CrateItem("b", 2));
                 c.addReward(CrateItem("c", 3));
                 c.setProbabilityOfLayer(1, 60);
                 c.setProbabilityOfLayer(2, 30);
                 c.setProbabilityOfLayer(3, 10);
                 c.calculateAutomaticRewardProbability();
             },
             {60, 30, 10}, {}, {{1, "a"}, {60, "a"}, {61, "b"}, {90, "b"}, {91, "c"}, {100, "c"}}, ""},
        Case{"TwoItemsShareALayer",
             [](Crate& c) {
                 // Layer 1's 60 is split evenly between its two items, 30 each, so the totals run
                 // 30, 60, 100.
                 c.addReward(CrateItem("a", 1));
                 c.addReward(CrateItem("b", 1));
                 c.addReward(CrateItem("c", 2));
                 c.setProbabilityOfLayer(1, 60);
                 c.setProbabilityOfLayer(2, 40);
                 c.calculateAutomaticRewardProbability();
             },
             {30, 30, 40}, {}, {{30, "a"}, {31, "b"}, {60, "b"}, {61, "c"}}, ""},
        Case{"ThreeFreeItemsTotalExactly100",
             [](Crate& c) {
                 // Three float thirds add up to exactly 100, so the draw is allowed. The totals
                 // are about 33.33 and 66.67, which puts 33 on i0, 34 and 66 on i1, and 67 on i2.
                 freeItems(c, 3);
                 c.calculateAutomaticRewardProbability();
             },
             {100.0f / 3, 100.0f / 3, 100.0f / 3}, {}, {{33, "i0"}, {34, "i1"}, {66, "i1"}, {67, "i2"}, {100, "i2"}}, ""},
        Case{"SixFreeItemsFallShort",
             [](Crate& c) {
                 // Float rounding leaves six times 100/6 just under 100, and the total is compared
                 // without tolerance, so an even split still refuses to draw.
                 freeItems(c, 6);
                 c.calculateAutomaticRewardProbability();
             },
             std::vector<float>(6, 100.0f / 6), {kTooLow}, {{50, std::nullopt}}, kDrawTooLow},
        Case{"ElevenFreeItemsOvershoot",
             [](Crate& c) {
                 // Here the rounding goes the other way: eleven shares add up to slightly more
                 // than 100.
                 freeItems(c, 11);
                 c.calculateAutomaticRewardProbability();
             },
             std::vector<float>(11, 100.0f / 11), {kTooBig}, {{50, std::nullopt}}, kDrawTooBig},
        Case{"TwelveFreeItemsOvershoot",
             [](Crate& c) {
                 freeItems(c, 12);
                 c.calculateAutomaticRewardProbability();
             },
             std::vector<float>(12, 100.0f / 12), {kTooBig}, {{50, std::nullopt}}, kDrawTooBig},
        Case{"LayersOver100StarveTheFreeItems",
             [](Crate& c) {
                 // The free item's share is 100 - 110 = -10. Its setter refuses that and stores 0,
                 // so the stored total is 110 and the draw fails as too big.
                 c.addReward(CrateItem("a", 1));
                 c.addReward(CrateItem("b", 2));
                 c.addReward(CrateItem("free", 9));
                 c.setProbabilityOfLayer(1, 60);
                 c.setProbabilityOfLayer(2, 50);
                 c.calculateAutomaticRewardProbability();  // 60 + 50 - 10 sums to 100: no sum message
             },
             {60, 50, 0}, {kItemRange}, {{10, std::nullopt}}, kDrawTooBig},
        Case{"ALayerWithoutItemsLosesItsShare",
             [](Crate& c) {
                 // No item sits in layer 2, so its 40 reaches nobody: the items hold 30 each and
                 // the total stops at 60.
                 c.addReward(CrateItem("a", 1));
                 c.addReward(CrateItem("b", 1));
                 c.setProbabilityOfLayer(1, 60);
                 c.setProbabilityOfLayer(2, 40);
                 c.calculateAutomaticRewardProbability();
             },
             {30, 30}, {kTooLow}, {{10, std::nullopt}}, kDrawTooLow},
        Case{"EmptyCrate", [](Crate&) {}, {}, {}, {{1, std::nullopt}}, kDrawTooLow},
        Case{"PercentagesSetByHand",
             [](Crate& c) {
                 // No automatic calculation here: 25 comes from the constructor and 75 from the
                 // setter by id, and a total of 100 is all the draw needs.
                 c.addReward(CrateItem("a", 1, 25));
                 c.addReward(CrateItem("b", 1));
                 c.setProbabiltyOfCrateItem("b", 75);
             },
             {25, 75}, {}, {{25, "a"}, {26, "b"}}, ""}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(Crate, RemovalFreesAPlaceThatTheNextAdditionTakesMostRecentFirst) {
    Crate c("T");
    for (const char* id : {"a", "b", "c", "d"}) EXPECT_TRUE(c.addReward(CrateItem(id, 1)));
    EXPECT_TRUE(c.removeReward(std::string("b")));
    EXPECT_TRUE(c.addReward(CrateItem("b", 2)));
    EXPECT_EQ(order(c), (std::vector<std::string>{"a", "b", "c", "d"})) << "re-adding an id puts it back in its place";
    // The level given here is 0 while the stored item has 1, so removal matches on the id alone.
    EXPECT_TRUE(c.removeReward(CrateItem("a", 0)));
    EXPECT_TRUE(c.removeReward(std::string("c")));
    // Places 0 and 2 are free, with 2 freed last. So x takes 2, y takes 0, and z, with no gap
    // left, goes to the end.
    EXPECT_TRUE(c.addReward(CrateItem("x", 1)));
    EXPECT_TRUE(c.addReward(CrateItem("y", 1)));
    EXPECT_TRUE(c.addReward(CrateItem("z", 1)));
    EXPECT_EQ(order(c), (std::vector<std::string>{"y", "b", "x", "d", "z"}));
    EXPECT_TRUE(c.cointaisCrateItem("x"));
    EXPECT_FALSE(c.cointaisCrateItem("a"));
}

TEST(Crate, DuplicatesAndAbsentItemsAreReportedByTheFlag) {
    Crate c("Box");
    LogCapture log;
    EXPECT_TRUE(c.addReward(CrateItem("a", 1, 40)));
    // The refused duplicate logs nothing either, as the empty log checked further down also covers
    // this call.
    EXPECT_FALSE(c.addReward(CrateItem("a", 7, 60)));
    EXPECT_EQ(c.rewards.find("a")->getRewardLevel(), 1) << "the first item stays";
    EXPECT_EQ(c.rewards.size(), 1u);
    EXPECT_FALSE(c.removeReward(CrateItem("nope", 1)));
    EXPECT_TRUE(log.entries().empty()) << "removing by item says nothing";
    EXPECT_FALSE(c.removeReward(std::string("nope")));
    EXPECT_EQ(messages(log), std::vector<std::string>{"warning: Trying to remove a not existing item of rewards in crate: Box"});
}

TEST(Crate, PercentagesOutOfRangeAreRefused) {
    struct Value {
        float p;
        bool accepted;
    };
    const std::string layerError = "error: Trying to set a invalid probability! Try it beetween 0 and 100! Crate: Box";
    // Both ends of the range, 0 and 100, are accepted.
    for (Value v : {Value{100, true}, Value{0, true}, Value{33.5f, true}, Value{100.5f, false}, Value{-1, false}}) {
        SCOPED_TRACE(v.p);
        Crate c("Box");
        // The starting values 5 and 20 differ from 0 and from each value tried, so keeping the old
        // value, storing 0 and taking the new one can be told apart.
        c.addReward(CrateItem("a", 1, 5));
        c.setProbabilityOfLayer(1, 20);
        LogCapture log;
        c.setProbabilityOfLayer(1, v.p);
        c.setProbabiltyOfCrateItem("a", v.p);
        CrateItem item("i", 1, 5);
        item.setProbability(v.p);
        if (v.accepted) {
            EXPECT_TRUE(log.entries().empty());
            // Setting layer 1 a second time replaces its entry; the list still holds a single
            // pair.
            EXPECT_EQ(c.probabilities, (std::vector<std::pair<int, float>>{{1, v.p}}));
            EXPECT_EQ(c.rewards.find("a")->getProbability(), v.p);
            EXPECT_EQ(item.getProbability(), v.p);
        } else {
            EXPECT_EQ(messages(log), (std::vector<std::string>{layerError, layerError, kItemRange}));
            EXPECT_EQ(c.probabilities, (std::vector<std::pair<int, float>>{{1, 20}})) << "the layer keeps its value";
            EXPECT_EQ(c.rewards.find("a")->getProbability(), 5) << "the item by id keeps its value";
            EXPECT_EQ(item.getProbability(), 0) << "the item's own setter stores 0";
        }
    }
    EXPECT_EQ(CrateItem("u", 1, 150).getProbability(), 150) << "the constructor stores unchecked";
    Crate c("Box");
    LogCapture log;
    c.setProbabiltyOfCrateItem("ghost", 10);
    EXPECT_EQ(messages(log), std::vector<std::string>{"error: Trying to set a probability in a invalid crate item! Check "
                                                      "the id or if this crate cointais it! Crate: Box"});
}

TEST(Crate, DebugCrateReportsTheCrateAndOneDraw) {
    Crate c("Crate 1");
    c.addReward(CrateItem("crate1", 1));
    c.addReward(CrateItem("crate2", 2));
    // Level 0 has no percentage of its own, so this item receives the remaining 100 - 60 - 30 =
    // 10.
    c.addReward(CrateItem("third", 0));
    c.setProbabilityOfLayer(1, 60);
    c.setProbabilityOfLayer(2, 30);
    c.calculateAutomaticRewardProbability();
    LogCapture log;
    {
        // The report makes a real draw. With totals 60, 90 and 100, a roll of 75 lands on crate2.
        engine::random::ScriptedDraws roll({75});
        c.DebugCrate();
    }
    EXPECT_EQ(messages(log), std::vector<std::string>{"info:          -------- CRATE DEBUG --------\n"
                                                      "Name: Crate 1\n"
                                                      "Item: crate1, RewardLevel: 1, Probability: 60%\n"
                                                      "Item: crate2, RewardLevel: 2, Probability: 30%\n"
                                                      "Item: third, RewardLevel: 0, Probability: 10%\n"
                                                      "Reward: crate2\n"
                                                      "         ----------------------------------\n"});

    Crate thirds("Thirds");
    freeItems(thirds, 6);
    thirds.calculateAutomaticRewardProbability();
    // Clears the "too low" message the calculation has just logged, leaving only what DebugCrate
    // writes.
    log.clear();
    thirds.DebugCrate();
    // No scripted roll is needed, because six sixths fall short of 100 and the draw fails before
    // rolling. The report is still written, with "none" as its reward.
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].level, LogLevel::Error) << "the failed draw logs its own reason first";
    std::string expected = "         -------- CRATE DEBUG --------\nName: Thirds\n";
    for (int i = 0; i < 6; ++i) expected += "Item: i" + std::to_string(i) + ", RewardLevel: 0, Probability: 16.66667%\n";
    expected += "Reward: none\n         ----------------------------------\n";
    EXPECT_EQ(log.entries()[1].message, expected);
    // Seven significant digits, and no trailing zeros, as the plain "60%" above shows.
    EXPECT_EQ(formatProbability(100.0f / 3), "33.33333");
}

}  // namespace
