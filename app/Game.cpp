#include "app/Game.h"

#include <filesystem>
#include <iostream>
#include <memory>

#include "app/AdSetup.h"
#include "app/GameStore.h"
#include "app/HeadlessRun.h"
#include "app/PageQueries.h"
#include "engine/audio/AudioSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "game/level/AutoPlayer.h"
#include "game/level/CrowdDetail.h"
#include "game/level/StressUnits.h"
#include "game/registerGame.h"
#include "game/state/DevMode.h"

namespace app {

int runGame(const Options& options, const std::string& dataDir, const WindowRunner& window) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (!engine::log::openFile(dataDir + "/shamble.log"))
        engine::log::warning("cannot write the log file in " + dataDir);
    if (options.reportJson) engine::log::setStderrLevel(engine::LogLevel::Warning);
    if (options.seed) engine::random::seed(*options.seed);

    auto store = openGameStore(dataDir);
    // On the heap: the browser's window loop runs on after this function's stack is gone.
    auto owned = std::make_unique<engine::Engine>(options.assetDir.empty() ? std::string(SHAMBLE_ASSET_DIR)
                                                                             : options.assetDir);
    engine::Engine& engine = *owned;
#ifdef __EMSCRIPTEN__
    setPageEngine(&engine);  // lives as long as the page
#endif
    engine.setStore(store.get());
#ifndef __EMSCRIPTEN__
    engine.setCanQuit(true);  // a browser tab is closed by its player, never by the page
#endif
    game::registerGame(engine);
    // The stored sound settings hold from the first frame, on the silent device too (the
    // mute icon reads it); the window's mixer takes them again when it opens.
    engine::audio::applyAudioSettings(*store, engine.audio());
    if (options.autoplay) game::enableAutoplay(engine);
    engine.service<DevMode>().on = options.dev;
    game::enableStressUnits(engine, options.units);
    game::setCrowdDetail(engine, options.crowdDetail);
    std::string error;
    if (!engine.scenes().loadBuildList(error)) {
        engine::log::error(error);
        return 1;
    }
    if (!checkScriptedPaths(options.script, engine.assetRoot(), engine.scenes().buildList(), error)) {
        engine::log::error(error);
        std::cerr << "shamble: " << error << "\n";
        return 2;
    }

    if (!options.headless) {
        std::string scene = options.scene.empty() && !engine.scenes().buildList().empty()
                                ? engine.scenes().buildList().front()
                                : options.scene;
        setUpAds(options, engine, scene);
        if (!engine.scenes().loadSceneNow(scene, error)) {
            engine::log::error("cannot start: " + error);
            return 1;
        }
        if (!window) {
            engine::log::error("this build has no window; run with --headless");
            return 2;
        }
        return window(options, engine);
    }
    Options run = options;
    if (run.seconds <= 0) run.seconds = 10.0;
    RunResult result = runHeadless(run, engine);
    // The store's keys come from a file that may be damaged: bytes that are not UTF-8 print replaced.
    if (run.reportJson)
        std::cout << result.report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    return result.exitCode;
}

}  // namespace app
