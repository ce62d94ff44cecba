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

// Adds what one part of the game has to say to the end-of-run report.
using ReportWriter = std::function<void(engine::Engine&, nlohmann::json&)>;
void addReportWriter(ReportWriter writer);

struct RunResult {
    int exitCode = 0;
    nlohmann::json report;
};

// Loads a scene without a window and runs it for the asked seconds of game
// time, as fast as the machine allows.
RunResult runHeadless(const Options& options, engine::Engine& engine);
nlohmann::json buildReport(engine::Engine& engine, const std::string& scene);

}  // namespace app
