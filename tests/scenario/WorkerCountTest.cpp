#include <gtest/gtest.h>

#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Workers.h"
#include "engine/store/ProgressStore.h"
#include "game/level/AutoPlayer.h"
#include "game/level/StressUnits.h"
#include "game/registerGame.h"
#include "support/ShippedLevel.h"

using namespace engine;

namespace {

// A crowded level (the stress run's extra units) played by the bot on `workers` threads;
// the report without its wall-clock figures.
nlohmann::json play(int workers) {
    setWorkerCount(workers);
    log::setStderrLevel(LogLevel::Error);
    log::resetCounts();
    random::seed(11);
    ShippedLevel level(3, true);
    game::enableStressUnits(level.engine, 800);
    app::Options o;
    o.headless = true;
    o.scene = "game";
    o.seconds = 8;
    nlohmann::json r = app::runHeadless(o, level.engine).report;
    r.erase("frameMs");
    r.erase("threads");
    log::setStderrLevel(LogLevel::Info);
    return r;
}

}  // namespace

// The crowd's parallel phases must not leak the worker count into the game.
TEST(WorkerCount, TheSameSeedPlaysTheSameLevelOnOneTwoAndEightWorkers) {
    const int before = workerCount();
    nlohmann::json one = play(1);
    ASSERT_GT(one["zombies"]["rival"]["total"].get<int>(), 300) << "the stress units were not added";
    EXPECT_EQ(one.dump(), play(2).dump());
    EXPECT_EQ(one.dump(), play(8).dump());
    setWorkerCount(before);
}
