/*
 * Drives runStoreCommand with argument lists and checks its exit code, its exact output and its
 * error text. Each test passes one store through a list of steps, so a step sees what earlier ones
 * wrote. The codes expected are 0 for success, 1 for a change that was not saved and 2 for bad
 * usage or a bad value.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/store/StoreCommand.h"

using namespace engine;

namespace {

struct Step {
    std::vector<std::string> args;
    int code;
    std::string out;        // exact
    std::string errPart;    // contained in err; empty: err stays empty
};

// Counts a failed write on every change, as a store on an unwritable disk would.
class UnsavedStore final : public ProgressStore {
public:
    int getInt(std::string_view key) const override { return memory.getInt(key); }
    // Memory takes the value before the failure is counted, so a later get still finds it.
    void setInt(std::string_view key, int value) override { memory.setInt(key, value), ++failed; }
    void setInts(std::span<const StoreWrite> writes) override { memory.setInts(writes), ++failed; }
    void deleteAll() override { memory.deleteAll(), ++failed; }
    bool has(std::string_view key) const override { return memory.has(key); }
    std::vector<std::pair<std::string, int>> all() const override { return memory.all(); }
    std::size_t failedWrites() const override { return failed; }

    MemoryStore memory;
    std::size_t failed = 0;
};

void run(ProgressStore& store, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        std::string joined;
        // Brackets make empty arguments and stray spaces visible in a failure trace.
        for (const auto& a : step.args) joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        std::ostringstream out, err;
        EXPECT_EQ(runStoreCommand(step.args, store, out, err), step.code);
        EXPECT_EQ(out.str(), step.out);
        // An empty errPart needs its own branch, because searching for an empty string succeeds in
        // any text.
        if (step.errPart.empty())
            EXPECT_EQ(err.str(), "");
        else
            EXPECT_NE(err.str().find(step.errPart), std::string::npos) << err.str();
    }
}

}  // namespace

TEST(StoreCommand, GetSetListClear) {
    MemoryStore store;
    // Both int limits are accepted, and a leading plus is read but not printed back. An absent key
    // prints 0 and still succeeds.
    run(store, {
                   {{"get", "coin"}, 0, "0\n", ""},
                   {{"set", "coin", "250"}, 0, "", ""},
                   {{"set", "level", "-2147483648"}, 0, "", ""},
                   {{"set", "zombie0", "+2147483647"}, 0, "", ""},
                   {{"set", "coin", "251"}, 0, "", ""},
                   {{"get", "coin"}, 0, "251\n", ""},
                   {{"list"}, 0, "coin 251\nlevel -2147483648\nzombie0 2147483647\n", ""},
                   {{"clear"}, 0, "", ""},
                   {{"list"}, 0, "", ""},
                   {{"get", "coin"}, 0, "0\n", ""},
               });
}

TEST(StoreCommand, ValuesThatAreNotWholeInt32NumbersChangeNothing) {
    MemoryStore store;
    store.setInt("coin", 7);
    std::vector<Step> steps;
    // Includes the first number past each int limit, and inputs such as "5abc" where a parser that
    // stops early would accept the 5.
    for (const char* bad : {"", "abc", "1.5", "1e3", " 5", "5 ", "0x10", "2147483648", "-2147483649",
                            "99999999999999999999", "--1", "+", "-", "5abc"})
        steps.push_back({{"set", "coin", bad}, 2, "", "VALUE"});
    run(store, steps);
    EXPECT_EQ(store.all(), (std::vector<std::pair<std::string, int>>{{"coin", 7}}));
}

TEST(StoreCommand, BadUsagePrintsTheUsageLine) {
    MemoryStore store;
    std::vector<Step> steps;
    // Too few and too many arguments are both refused, and command names are case sensitive: "GET"
    // is unknown.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {}, {"get"}, {"get", ""}, {"get", "a", "b"}, {"set", "a"}, {"set", "a", "1", "2"}, {"list", "x"},
             {"clear", "now"}, {"frobnicate"}, {"GET", "a"}})
        steps.push_back({args, 2, "", "usage: "});
    run(store, steps);
    EXPECT_TRUE(store.all().empty());
}

TEST(StoreCommand, WritesThatDidNotReachTheDiskFail) {
    UnsavedStore store;
    // The get succeeds although a write has already failed, so earlier failures must not colour a
    // command that changes nothing.
    run(store, {
                   {{"set", "coin", "1"}, 1, "", "not saved"},
                   {{"get", "coin"}, 0, "1\n", ""},
                   {{"clear"}, 1, "", "not saved"},
               });
}
