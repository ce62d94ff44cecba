#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/Balance.h"
#include "app/DataDir.h"
#include "app/Game.h"
#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "app/window/WindowLoop.h"
#include "engine/core/Engine.h"
#include "engine/render/CameraProjector.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiPass.h"
#include "engine/core/Log.h"
#include "engine/store/ProgressStore.h"
#include "engine/store/StoreCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "balance") {
        app::BalanceOptions b;
        if (args.size() > 1) b.seeds = std::max(1, std::atoi(args[1].c_str()));
        if (args.size() > 2) b.lastLevel = std::max(1, std::atoi(args[2].c_str()));
        if (args.size() > 3) b.seconds = std::max(10, std::atoi(args[3].c_str()));
        if (args.size() > 4) b.firstLevel = std::clamp(std::atoi(args[4].c_str()), 1, b.lastLevel);
        return app::runBalance(b, std::cout);
    }
    std::string error;
    auto options = app::parseOptions(args, error);
    if (!options) {
        std::cerr << "shamble: " << error << "\n" << app::usage();
        return 2;
    }
    if (options->help) {
        std::cout << app::usage();
        return 0;
    }
    const std::string dataDir = options->dataDir.empty() ? app::defaultDataDir() : options->dataDir;
    if (options->storeCommand) {
        engine::log::setStderrLevel(engine::LogLevel::Warning);
        auto store = engine::openProgressStore(dataDir);
        const int status = engine::runStoreCommand(options->storeArgs, *store, std::cout, std::cerr);
        std::cout.flush();  // the browser keeps running after main(), so nothing else flushes it
        return status;
    }
    auto window = [&dataDir](const app::Options& o, engine::Engine& engine) {
        app::GameWindow w;
        w.screenshotFolder = dataDir + "/screenshots";
        w.beforeTick = [&engine](float width, float height) {
            engine::ui::routePointer(engine, engine.input(), engine::Vec2{width, height});
        };
        w.uiPass = [&engine](engine::ui::UiPainter& painter) {
            engine::render::CameraProjector projector(engine::render::findMainCamera(engine), painter.screenSize());
            engine::ui::drawUi(engine, painter, &projector);
        };
        return w.run(o, engine);
    };
    return app::runGame(*options, dataDir, window);
}
