#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/Options.h"

namespace engine {
class Engine;
}

namespace app {

struct RunResult {
    int exitCode = 0;
    nlohmann::json report;
};

// Loads a scene without a window and runs it for the asked seconds of game
// time, as fast as the machine allows.
RunResult runHeadless(const Options& options, engine::Engine& engine);
nlohmann::json buildReport(engine::Engine& engine, const std::string& scene);

}  // namespace app
