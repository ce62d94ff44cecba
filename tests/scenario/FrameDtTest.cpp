#include <gtest/gtest.h>

#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/store/ProgressStore.h"
#include "game/level/AutoPlayer.h"
#include "game/registerGame.h"

using namespace engine;

namespace {

// A shipped level played by the bot for a minute, its display stepping `frameDt`; the
// report without its wall-clock figures.
nlohmann::json play(int level, float frameDt) {
    log::setStderrLevel(LogLevel::Error);
    log::resetCounts();
    random::seed(5);
    MemoryStore store;
    store.setInt("level", level);
    Engine engine{std::string(SHAMBLE_SOURCE_DIR) + "/assets"};
    engine.setStore(&store);
    game::registerGame(engine);
    game::enableAutoplay(engine);
    app::Options o;
    o.headless = true;
    o.scene = "game";
    o.seconds = 60;
    o.frameDt = frameDt;
    // A pause and its end, scripted by run time: each must reach the same frame.
    o.script.push_back({app::ScriptedEvent::Kind::Key, "", Key::Escape, 20.01});
    o.script.push_back({app::ScriptedEvent::Kind::Key, "", Key::Escape, 23.5});
    nlohmann::json r = app::runHeadless(o, engine).report;
    r.erase("frameMs");
    r.erase("threads");
    log::setStderrLevel(LogLevel::Info);
    return r;
}

}  // namespace

// The simulation runs at its own rates whatever the display does: a seed plays one game
// at 30, 60 and 144 frames a second, to the last bite.
TEST(FrameDt, TheSameSeedPlaysTheSameLevelAtEveryDisplayRate) {
    for (int level : {1, 5}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const nlohmann::json at60 = play(level, 1.0f / 60);
        // The horde may be lost by the end (level 5's city is hard on seed 5): what matters is
        // that the bot played, so the rates have a game to agree on.
        ASSERT_GT(at60["counts"]["bites"].get<int>(), 1) << "the bot bit nobody";
        ASSERT_LT(at60["time"].get<double>(), 57) << "the scripted pause did not stop the game clock";
        EXPECT_EQ(play(level, 1.0f / 30).dump(), at60.dump());
        EXPECT_EQ(play(level, 1.0f / 144).dump(), at60.dump());
    }
}
