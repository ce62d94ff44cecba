#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace game {
// The level's pause state and skill cool-downs: the "controls" block of the run report.
void writeControlsReport(engine::Engine& engine, nlohmann::json& report);
}  // namespace game
