#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "game/crates/CratesCommand.h"

namespace {

struct Outcome {
    int code;
    std::string out, err;
};
Outcome run(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = runCratesCommand(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(CratesCommand, DrawsCountedBesideTheExpectedCounts) {
    Outcome r = run({"draw", "10000", "--seed", "7"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "Wooden Crate: 10000 draws, seed 7");
    std::getline(lines, line);  // column heads
    const std::pair<const char*, double> rows[] = {{"coins50", 5500}, {"lifeStep", 2500}, {"atkStep", 1500}, {"coins250", 500}};
    long total = 0;
    for (auto [id, expected] : rows) {
        std::getline(lines, line);
        std::istringstream row(line);
        std::string name, chance;
        long count = 0;
        double shown = 0;
        row >> name >> chance >> count >> shown;
        EXPECT_EQ(name, id);
        EXPECT_EQ(shown, expected);
        // Five standard deviations of a count of 10,000 draws at that chance.
        EXPECT_NEAR(count, expected, 5 * std::sqrt(expected * (1 - expected / 10000))) << line;
        total += count;
    }
    EXPECT_EQ(total, 10000);
    EXPECT_FALSE(std::getline(lines, line)) << "no failed draws: " << line;
    EXPECT_EQ(run({"draw", "10000", "--seed", "7"}).out, r.out) << "a seed repeats the draws";
    EXPECT_NE(run({"draw", "10000", "--seed", "8"}).out, r.out);
    EXPECT_EQ(run({"draw", "50", "Golden Crate"}).out.rfind("Golden Crate: 50 draws, unseeded\n", 0), 0u);
    EXPECT_EQ(run({"--seed", "1", "draw", "5", "2"}).out.rfind("Iron Crate: 5 draws, seed 1\n", 0), 0u);
}

TEST(CratesCommand, BadArgumentsSayWhatIsWrongAndExit2) {
    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    for (const Bad& b : {Bad{{}, "what to do"}, Bad{{"open", "5"}, "unknown command 'open'"},
                         Bad{{"draw"}, "needs a number of draws"}, Bad{{"draw", "0"}, "not '0'"},
                         Bad{{"draw", "-3"}, "not '-3'"}, Bad{{"draw", "ten"}, "not 'ten'"},
                         Bad{{"draw", "5", "4"}, "no crate '4'"}, Bad{{"draw", "5", "Crate 9"}, "no crate 'Crate 9'"},
                         Bad{{"draw", "5", "1", "x"}, "too many"}, Bad{{"draw", "5", "--seed"}, "--seed needs"},
                         Bad{{"draw", "5", "--seed", "abc"}, "not 'abc'"}, Bad{{"draw", "100000001"}, "from 1 to"}}) {
        Outcome r = run(b.args);
        EXPECT_EQ(r.code, 2) << b.says;
        EXPECT_NE(r.err.find(b.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: shamble crates draw"), std::string::npos);
        // A refused command must leave normal output empty; the complaint and usage go to the
        // error stream.
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
