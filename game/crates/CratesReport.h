#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace game {
// The crate screen, when the scene has one: each crate's price and odds, the last prize
// and what it did, the prizes on record, and the store they are kept in.
void writeCratesReport(engine::Engine& engine, nlohmann::json& report);
}  // namespace game
