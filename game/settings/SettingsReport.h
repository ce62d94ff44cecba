#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace game {
// The player's settings as stored, whether the mute icon and the settings screen are
// on screen: the "settings" block of every run report. A level's "controls" repeat
// `muted` and `muteIcon`.
void writeSettingsReport(engine::Engine& engine, nlohmann::json& report);
}  // namespace game
