#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/core/Random.h"

using namespace engine;

// A seed gives the same draws on every platform: these values were taken from the
// native build, and the browser build's copy of this suite checks them too.
TEST(Random, ASeedGivesTheSameDrawsEverywhere) {
    random::seed(7);
    std::vector<int> ints;
    for (int i = 0; i < 6; ++i) ints.push_back(random::range(0, 100));
    std::vector<float> floats;
    for (int i = 0; i < 4; ++i) floats.push_back(random::range(-2.0f, 3.0f));
    EXPECT_EQ(ints, (std::vector<int>{15, 50, 78, 46, 21, 28}));
    EXPECT_EQ(floats, (std::vector<float>{2.16261482f, 2.50355244f, -0.714209676f, 1.58952856f}));
}

TEST(Random, IntegerDrawsCoverTheHalfOpenRangeEvenly) {
    random::seed(11);
    int counts[3] = {};
    for (int i = 0; i < 30000; ++i) {
        int v = random::range(-1, 2);
        ASSERT_GE(v, -1);
        ASSERT_LT(v, 2);
        ++counts[v + 1];
    }
    for (int c : counts) EXPECT_NEAR(c, 10000, 400);
    EXPECT_EQ(random::range(5, 5), 5);
    EXPECT_EQ(random::range(5, 4), 5);
    // The widest range does not overflow.
    for (int i = 0; i < 100; ++i) EXPECT_LT(random::range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(Random, FloatDrawsStayInTheClosedRange) {
    random::seed(12);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        float v = random::range(2.0f, 4.0f);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 4.0f);
        sum += v;
    }
    EXPECT_NEAR(sum / 20000, 3.0, 0.03);
    EXPECT_EQ(random::range(1.5f, 1.5f), 1.5f);
    EXPECT_EQ(random::range(2.0f, 1.0f), 2.0f);
}

TEST(Random, ScriptedDrawsComeFirstWhenInRange) {
    random::ScriptedDraws script({3, 50, 1});
    EXPECT_EQ(random::range(0, 10), 3);
    int v = random::range(0, 10);  // 50 is out of range: a real draw
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 10);
    EXPECT_EQ(random::range(0, 10), 1);
    EXPECT_EQ(script.remaining(), 0u);
}
