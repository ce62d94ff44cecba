#include "app/Game.h"

#include <filesystem>
#include <iostream>

#include "app/HeadlessRun.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "game/registerGame.h"

namespace app {

int runGame(const Options& options, const std::string& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (!engine::log::openFile(dataDir + "/shamble.log"))
        engine::log::warning("cannot write the log file in " + dataDir);
    if (options.reportJson) engine::log::setStderrLevel(engine::LogLevel::Warning);
    if (options.seed) engine::random::seed(*options.seed);

    auto store = engine::openProgressStore(dataDir);
    engine::Engine engine(SHAMBLE_ASSET_DIR);
    engine.setStore(store.get());
    game::registerGame(engine);
    std::string error;
    if (!engine.scenes().loadBuildList(error)) {
        engine::log::error(error);
        return 1;
    }

    Options run = options;
    if (run.headless && run.seconds <= 0) run.seconds = 10.0;
    if (!run.headless) {
        // The window arrives with the renderer; until then the game runs headless.
        std::cerr << "shamble: no window yet, running the " << (run.scene.empty() ? "loading" : run.scene)
                  << " scene headless for " << (run.seconds > 0 ? run.seconds : 3.0) << " s\n";
        if (run.seconds <= 0) run.seconds = 3.0;
        run.reportJson = true;
    }
    RunResult result = runHeadless(run, engine);
    if (run.reportJson) std::cout << result.report.dump(2) << std::endl;
    return result.exitCode;
}

}  // namespace app
