#pragma once

#include <functional>
#include <string>

#include "app/Options.h"

namespace engine {
class Engine;
}

namespace app {

// The window build's loop; main() hands it over so that this library (and every
// test that links it) stays free of window and GL code.
using WindowRunner = std::function<int(const Options&, engine::Engine&)>;

// Boots the game: the log file, the progress store, the engine and its
// services, the game's components; then plays headless or in the window.
int runGame(const Options& options, const std::string& dataDir, const WindowRunner& window);

}  // namespace app
