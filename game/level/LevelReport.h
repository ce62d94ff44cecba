#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace game {

// What a level run adds to the headless report: the HUD texts, the level, the
// rival leaders in spawn order, the player's horde, unit counts and the store.
void writeLevelReport(engine::Engine& engine, nlohmann::json& report);

}  // namespace game
