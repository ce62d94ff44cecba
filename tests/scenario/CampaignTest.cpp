#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Campaign.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "game/menu/AutoShopper.h"
#include "game/registerGame.h"

using namespace engine;

namespace {
nlohmann::json campaign(app::CampaignOptions o) {
    const auto file = std::filesystem::temp_directory_path() / ("shamble-campaign-" + std::to_string(::getpid()) + ".json");
    o.jsonFile = file.string();
    std::ostringstream table, errors;
    EXPECT_EQ(app::runCampaign(o, table, errors), 0) << errors.str();
    log::setStderrEnabled(true);
    std::ifstream in(file);
    nlohmann::json j = nlohmann::json::parse(in);
    std::filesystem::remove(file);
    return j;
}
}  // namespace

// Between levels the bot spends what it has through the menu's buttons, the
// cheapest step first, until nothing more is affordable; the store holds every step.
TEST(Campaign, TheShopperSpendsThroughTheMenuUntilNothingIsAffordable) {
    log::setStderrLevel(LogLevel::Error);
    MemoryStore store;
    store.setInt("level", 4);
    store.setInt("coin", 300);
    Engine e{std::string(SHAMBLE_SOURCE_DIR) + "/assets"};
    e.setStore(&store);
    game::registerGame(e);
    std::string error;
    ASSERT_TRUE(e.scenes().loadBuildList(error)) << error;
    ASSERT_TRUE(e.scenes().loadSceneNow("main", error)) << error;
    for (int i = 0; i < 3; ++i) e.tick(1.0f / 60);
    const int bought = game::shopCheapestFirst(e);
    EXPECT_GT(bought, 2);
    EXPECT_LT(store.getInt("coin"), 300);
    int steps = store.getInt("speedLevel");
    for (int type = 0; type < 5; ++type)
        steps += store.getInt("zombieLifeLevel" + std::to_string(type)) + store.getInt("zombieAtkLevel" + std::to_string(type));
    EXPECT_EQ(steps, bought);
    EXPECT_EQ(game::shopCheapestFirst(e), 0);  // what is left buys nothing more
    log::setStderrLevel(LogLevel::Info);
}

// Levels are played in order on one store: what level 1 paid is there to spend
// before level 2, and it is spent.
TEST(Campaign, ProgressAndUpgradesCarryToTheNextLevel) {
    app::CampaignOptions o;
    o.seeds = 1;
    o.levels = 2;
    o.seconds = 300;
    o.attempts = 2;  // the bot sees only what is near: a first level can take it a while
    nlohmann::json j = campaign(o);
    ASSERT_EQ(j["levels"].size(), 2u);
    const auto& first = j["levels"][0];
    const auto& second = j["levels"][1];
    ASSERT_EQ(first["won"], 1) << j.dump(1);
    EXPECT_EQ(second["runs"], 1);
    EXPECT_GT(second["coins"].get<double>(), 0);
    const auto& up = second["upgrades"];
    EXPECT_GT(up["life"].get<double>() + up["atk"].get<double>() + up["speed"].get<double>(), 0);
}

// A level not won is tried again, up to the set attempts; then that seed's campaign stops.
TEST(Campaign, AnUnfinishedLevelIsRetried) {
    app::CampaignOptions o;
    o.seeds = 1;
    o.levels = 2;
    o.seconds = 10;  // too short to win
    o.attempts = 2;
    nlohmann::json j = campaign(o);
    const auto& first = j["levels"][0];
    EXPECT_EQ(first["won"], 0);
    EXPECT_EQ(first["lost"].get<int>() + first["none"].get<int>(), 2);
    EXPECT_EQ(first["meanAttempts"], 2.0);
    EXPECT_EQ(j["levels"][1]["runs"], 0);
}

// Seeds played side by side in processes of their own give the table they give one after another.
TEST(Campaign, SeedsPlayedAtOnceGiveTheSameTable) {
    app::CampaignOptions o;
    o.seeds = 3;
    o.levels = 1;
    o.seconds = 60;
    o.attempts = 1;
    const nlohmann::json alone = campaign(o);
    o.jobs = 3;
    EXPECT_EQ(campaign(o), alone);
}

// --first-seed picks which seeds play: the same first seed plays the same games, another
// first seed other ones (the table's level says which).
TEST(Campaign, TheFirstSeedPicksTheSeedsPlayed) {
    app::CampaignOptions o;
    o.seeds = 2;
    o.levels = 1;
    o.seconds = 180;  // long enough for level 1 to end, so that the seeds tell apart
    o.attempts = 1;
    o.firstSeed = 5;
    const nlohmann::json five = campaign(o);
    EXPECT_EQ(five["firstSeed"], 5);
    EXPECT_EQ(campaign(o)["levels"], five["levels"]);
    o.firstSeed = 1;
    EXPECT_NE(campaign(o)["levels"], five["levels"]);
}

TEST(Campaign, ArgumentsAreChecked) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    } cases[] = {
        {{}, true},
        {{"--seeds", "3", "--levels", "4", "--seconds", "120", "--json", "x.json"}, true},
        {{"--seeds", "0"}, false},
        {{"--first-seed", "101", "--seeds", "100"}, true},
        {{"--first-seed", "0"}, false},
        {{"--first-seed", "1000001"}, false},
        {{"--seeds", "abc"}, false},
        {{"--levels", "5x"}, false},
        {{"--seconds", "5"}, false},
        {{"--json"}, false},
        {{"--json", ""}, false},
        {{"--what"}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto o = app::parseCampaignArgs(c.args, error);
        EXPECT_EQ(o.has_value(), c.ok) << (c.args.empty() ? "" : c.args[0]) << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
    std::string error;
    auto o = app::parseCampaignArgs({"--seeds", "3", "--first-seed", "101", "--levels", "4", "--seconds", "120"}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->seeds, 3);
    EXPECT_EQ(o->firstSeed, 101);
    EXPECT_EQ(o->levels, 4);
    EXPECT_EQ(o->seconds, 120);
}
