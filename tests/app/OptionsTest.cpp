#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/Balance.h"
#include "app/Options.h"
#include "app/Soak.h"

using app::parseOptions;

// Every number is checked as the type it is used as, against its limits; the
// error names the option and what it expected.
TEST(Options, NumbersAreCheckedAgainstTheirLimitsAfterConversion) {
    struct Case {
        std::vector<std::string> args;
        const char* errorPart;  // null: accepted
    } cases[] = {
        {{"--frame-dt", "0.0001"}, nullptr},
        {{"--frame-dt", "0.25"}, nullptr},
        {{"--frame-dt", "0.2500001"}, "--frame-dt: expected a number from 0.0001 to 0.25, got '0.2500001'"},
        {{"--frame-dt", "1"}, "--frame-dt: expected a number from 0.0001 to 0.25, got '1'"},
        {{"--frame-dt", "1e-300"}, "--frame-dt: expected a number from 0.0001 to 0.25, got '1e-300'"},
        {{"--frame-dt", "1e-9"}, "--frame-dt"},
        {{"--frame-dt", "0"}, "--frame-dt"},
        {{"--frame-dt", "1.5"}, "--frame-dt"},
        {{"--frame-dt", "nan"}, "--frame-dt"},
        {{"--frame-dt", "inf"}, "--frame-dt"},
        {{"--seconds", "604800"}, nullptr},
        {{"--seconds", "0"}, nullptr},
        {{"--seconds", "1e9"}, "--seconds: expected a number from 0 to 604800"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--seconds", "1e999"}, "--seconds"},
        {{"--seconds", "5s"}, "--seconds"},
        {{"--seconds", " 5"}, "--seconds"},
        {{"--seed", "18446744073709551615"}, nullptr},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--seed", "-1"}, "--seed"},
        {{"--size", "64x16384"}, nullptr},
        {{"--size", "63x100"}, "--size (width)"},
        {{"--size", "100x99999999999"}, "--size (height)"},
        {{"--size", "100"}, "--size"},
        {{"--screenshot-after", "-1", "a.png"}, "--screenshot-after"},
        {{"--screenshot-after", "99999999999", "a.png"}, "--screenshot-after"},
        {{"--screenshot-after", "3", "a.png"}, nullptr},
        {{"--pixel-ratio", "3"}, nullptr},
        {{"--pixel-ratio", "0"}, "--pixel-ratio: expected a number from 0.5 to 8, got '0'"},
        {{"--pixel-ratio", "nan"}, "--pixel-ratio"},
        {{"--safe-area", "0,141,0,102"}, nullptr},
        {{"--safe-area", "0,141,0"}, "--safe-area: expected four numbers L,T,R,B"},
        {{"--safe-area", "0,141,0,102,5"}, "--safe-area: expected four numbers L,T,R,B"},
        {{"--safe-area", "0,-1,0,102"}, "--safe-area (top): expected a number from 0 to 16384, got '-1'"},
        {{"--safe-area", "0,,0,102"}, "--safe-area (top)"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        std::string error;
        auto o = parseOptions(c.args, error);
        if (!c.errorPart) {
            EXPECT_TRUE(o.has_value()) << error;
        } else {
            EXPECT_FALSE(o.has_value());
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        }
    }
    std::string error;
    EXPECT_FLOAT_EQ(parseOptions({"--frame-dt", "0.0001"}, error)->frameDt, 1e-4f);
    EXPECT_FLOAT_EQ(parseOptions({"--frame-dt", "0.25"}, error)->frameDt, 0.25f);
    EXPECT_EQ(parseOptions({"--seed", "18446744073709551615"}, error)->seed, 18446744073709551615ull);
    const auto safe = parseOptions({"--safe-area", "1,141.5,3,102"}, error)->safeArea;
    ASSERT_TRUE(safe.has_value());
    EXPECT_EQ(*safe, (std::array<float, 4>{1, 141.5f, 3, 102}));
}

TEST(Options, EmptyPathsAndMissingScreenshotFoldersAreRefused) {
    const std::string tmp = std::filesystem::temp_directory_path().string();
    // Two folder levels are absent, so neither the file nor its parent can be there.
    const std::string missing = tmp + "/shamble-no-such-folder-4711/x/shot.png";
    struct Case {
        std::vector<std::string> args;
        const char* errorPart;
    } cases[] = {
        {{"--data-dir", ""}, "--data-dir: the value is empty"},
        {{"--assets", ""}, "--assets: the value is empty"},
        {{"--scene", ""}, "--scene: the value is empty"},
        {{"--screenshot-after", "1", ""}, "--screenshot-after: the value is empty"},
        {{"--screenshot-after", "1", missing}, "no folder"},
        {{"--screenshot-after", "1", tmp + "/shot.png"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::string error;
        auto o = parseOptions(c.args, error);
        // One comparison serves both kinds of row: a value is expected exactly when no error is.
        EXPECT_EQ(o.has_value(), c.errorPart == nullptr) << error;
        if (c.errorPart) {
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        }
    }
    // Refusing the path must not create its folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(tmp + "/shamble-no-such-folder-4711"));
}

TEST(Options, BalanceArgumentsGoThroughTheSameCheck) {
    std::string error;
    // The order is seeds, last level, seconds, first level.
    auto b = app::parseBalanceArgs({"3", "12", "120", "4"}, error);
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(b->seeds, 3);
    EXPECT_EQ(b->lastLevel, 12);
    EXPECT_EQ(b->seconds, 120.0);
    EXPECT_EQ(b->firstLevel, 4);
    // In turn: not a number, zero seeds, a negative last level, too many seconds, a first level
    // (6) past the last (5), and a fifth argument.
    for (std::vector<std::string> bad : {std::vector<std::string>{"abc"}, {"0"}, {"3", "-2"}, {"3", "5", "1e9"},
                                         {"3", "5", "60", "6"}, {"1", "2", "60", "1", "extra"}}) {
        SCOPED_TRACE(bad.front());
        // Cleared so that a message from the row before cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(app::parseBalanceArgs(bad, error));
        EXPECT_NE(error.find("balance"), std::string::npos) << error;
    }
}

TEST(Options, SoakNeedsTwoMinutesToCompareTheIdleLevelsFirstAndLastMinute) {
    std::string error;
    auto s = app::parseSoakArgs({"0", "120"}, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->levels, 0);
    EXPECT_EQ(s->longSeconds, 120.0);
    for (const char* seconds : {"119", "0", "60"}) {
        SCOPED_TRACE(seconds);
        EXPECT_FALSE(app::parseSoakArgs({"0", seconds}, error));
        EXPECT_EQ(error, std::string("soak SECONDS: expected a number from 120 to 604800, got '") + seconds + "'");
    }
}

// SHAMBLE_THREADS is checked as an option is: a value out of its range or not a
// whole number is an error naming it, never a quiet other count.
TEST(Options, TheThreadCountFromTheEnvironmentIsChecked) {
    const char* saved = std::getenv("SHAMBLE_THREADS");
    const std::string kept = saved ? saved : "";
    struct Case {
        const char* value;  // null: unset
        bool ok;
    } cases[] = {
        {nullptr, true}, {"", true},     {"1", true},     {"256", true},  {"8", true},
        {"0", false},    {"-1", false},  {"abc", false},  {"1000", false}, {"257", false},
        {"4x", false},   {" 4", false},  {"4.5", false},  {"99999999999999999999", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) ::setenv("SHAMBLE_THREADS", c.value, 1);
        else ::unsetenv("SHAMBLE_THREADS");
        std::string error;
        EXPECT_EQ(app::checkEnvironment(error), c.ok);
        if (!c.ok) {
            EXPECT_EQ(error, std::string("SHAMBLE_THREADS: expected a whole number from 1 to 256, got '") + c.value + "'");
        }
    }
    if (saved) ::setenv("SHAMBLE_THREADS", kept.c_str(), 1);
    else ::unsetenv("SHAMBLE_THREADS");
}
