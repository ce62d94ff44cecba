#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace game {
// The menu as the player sees it, when the scene has one: the "menu" block of the run report.
void writeMenuReport(engine::Engine& engine, nlohmann::json& report);
}  // namespace game
