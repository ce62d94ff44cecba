#include <iostream>
#include <string>
#include <vector>

#include "app/DataDir.h"
#include "app/Game.h"
#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "engine/core/Log.h"
#include "engine/store/ProgressStore.h"
#include "engine/store/StoreCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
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
        return engine::runStoreCommand(options->storeArgs, *store, std::cout, std::cerr);
    }
    return app::runGame(*options, dataDir);
}
