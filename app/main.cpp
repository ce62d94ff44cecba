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
#include "app/GameStore.h"
#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "app/Soak.h"
#include "app/window/WindowLoop.h"
#include "engine/core/Engine.h"
#include "app/CameraProjector.h"
#include "engine/render/Renderer.h"
#include "engine/ui/FocusNav.h"
#include "engine/ui/UiPass.h"
#include "engine/core/Log.h"
#include "engine/store/ProgressStore.h"
#include "engine/store/StoreCommand.h"
#include "game/crates/CratesCommand.h"

namespace {
// A subcommand whose arguments parse to its options or to an error with the usage.
template <typename Parse, typename Run>
int runSubcommand(const std::vector<std::string>& args, Parse parse, Run run) {
    std::string error;
    auto options = parse(args, error);
    if (!options) {
        std::cerr << "shamble: " << error << "\n" << app::usage();
        return 2;
    }
    return run(*options, std::cout, std::cerr);
}

// What went to stdout (a table, a report, a store value) must have arrived: a
// command whose output was lost has failed, whatever it computed.
int outputWritten(int status) {
    std::cout.flush();
    if (std::cout) return status;
    std::cerr << "shamble: cannot write the output to stdout\n";
    return status ? status : 1;
}

int run(const std::vector<std::string>& args);
}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    if (!app::checkEnvironment(error)) {
        std::cerr << "shamble: " << error << "\n";
        return 2;
    }
    return outputWritten(run(args));
}

namespace {
int run(const std::vector<std::string>& args) {
    const std::vector<std::string> rest(args.begin() + std::min<size_t>(args.size(), 1), args.end());
    if (args.size() > 1 && args[0] == "balance" && args[1] == "--campaign")
        return runSubcommand({rest.begin() + 1, rest.end()}, app::parseCampaignArgs, app::runCampaign);
    if (!args.empty() && args[0] == "balance") return runSubcommand(rest, app::parseBalanceArgs, app::runBalance);
    if (!args.empty() && args[0] == "soak") return runSubcommand(rest, app::parseSoakArgs, app::runSoak);
    if (!args.empty() && args[0] == "crates")
        return runCratesCommand(rest, std::cout, std::cerr);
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
            auto store = app::readGameStore(dataDir, why);
            if (!store) {
                std::cerr << "store " << verb << ": " << why << "\n";
                return 1;
            }
            return engine::runStoreCommand(options->storeArgs, *store, std::cout, std::cerr);
        }
        auto store = app::openGameStore(dataDir);
        const int status = engine::runStoreCommand(options->storeArgs, *store, std::cout, std::cerr);
        std::cout.flush();  // the browser keeps running after main(), so nothing else flushes it
        return status;
    }
    auto window = [&dataDir](const app::Options& o, engine::Engine& engine) {
        app::GameWindow w;
        w.screenshotFolder = dataDir;  // F12 writes into its screenshots/ folder
        w.uiPass = [&engine](engine::ui::UiPainter& painter) {
            app::CameraProjector projector(engine::render::findMainCamera(engine), painter.screenSize());
            engine::ui::drawUi(engine, painter, &projector);
        };
        return w.run(o, engine);
    };
    return app::runGame(*options, dataDir, window);
}
}  // namespace
