#include <algorithm>
#include <memory>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/Balance.h"
#include "app/Campaign.h"
#include "app/DataDir.h"
#include "app/Game.h"
#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "app/Soak.h"
#include "app/window/WindowLoop.h"
#include "engine/core/Engine.h"
#include "engine/render/CameraProjector.h"
#include "engine/render/Renderer.h"
#include "engine/ui/FocusNav.h"
#include "engine/ui/UiPass.h"
#include "engine/core/Log.h"
#include "engine/store/ProgressStore.h"
#include "engine/store/StoreCommand.h"
#include "game/crates/CratesCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() > 1 && args[0] == "balance" && args[1] == "--campaign") {
        std::string error;
        auto campaign = app::parseCampaignArgs({args.begin() + 2, args.end()}, error);
        if (!campaign) {
            std::cerr << "shamble: " << error << "\n" << app::usage();
            return 2;
        }
        return app::runCampaign(*campaign, std::cout);
    }
    if (!args.empty() && args[0] == "balance") {
        std::string error;
        auto b = app::parseBalanceArgs({args.begin() + 1, args.end()}, error);
        if (!b) {
            std::cerr << "shamble: " << error << "\n" << app::usage();
            return 2;
        }
        return app::runBalance(*b, std::cout);
    }
    if (!args.empty() && args[0] == "soak") {
        std::string error;
        auto s = app::parseSoakArgs({args.begin() + 1, args.end()}, error);
        if (!s) {
            std::cerr << "shamble: " << error << "\n" << app::usage();
            return 2;
        }
        return app::runSoak(*s, std::cout);
    }
    if (!args.empty() && args[0] == "crates")
        return runCratesCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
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
        // Looking must not change anything: get and list read the file as it is.
        const std::string& verb = options->storeArgs.empty() ? "" : options->storeArgs[0];
        if (verb == "get" || verb == "list") {
            std::string why;
            auto store = engine::readProgressStore(dataDir, why);
            if (!store) {
                std::cerr << "store " << verb << ": " << why << "\n";
                return 1;
            }
            return engine::runStoreCommand(options->storeArgs, *store, std::cout, std::cerr);
        }
        auto store = engine::openProgressStore(dataDir);
        const int status = engine::runStoreCommand(options->storeArgs, *store, std::cout, std::cerr);
        std::cout.flush();  // the browser keeps running after main(), so nothing else flushes it
        return status;
    }
    auto window = [&dataDir](const app::Options& o, engine::Engine& engine) {
        app::GameWindow w;
        w.screenshotFolder = dataDir;  // F12 writes into its screenshots/ folder
        engine::Vec2 screen{};
        auto script = std::make_shared<app::ScriptedInput>(o.script);
        w.beforeTick = [&engine, &screen, script](float width, float height) {
            screen = {width, height};
            script->beforeTick(engine);
            engine::ui::routePointer(engine, engine.input(), screen);
            engine::ui::routeFocus(engine, engine.input(), screen);
        };
        w.uiPass = [&engine](engine::ui::UiPainter& painter) {
            engine::render::CameraProjector projector(engine::render::findMainCamera(engine), painter.screenSize());
            engine::ui::drawUi(engine, painter, &projector);
        };
        return w.run(o, engine);
    };
    return app::runGame(*options, dataDir, window);
}
