#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace engine::ui {

// `window` (size, pixel ratio and safe area of the screen the UI lays out on) and `ui`:
// every button a press can reach, with its path, its rect in window pixels, the share
// of that rect inside the window, the size of its touch area and where that starts.
void writeUiReport(Engine& engine, nlohmann::json& report);

}  // namespace engine::ui
