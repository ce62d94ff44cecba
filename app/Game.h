#pragma once

#include <string>

#include "app/Options.h"

namespace app {

// Boots the game: the log file, the progress store, the engine and its
// services, the game's components; then plays headless or in the window.
int runGame(const Options& options, const std::string& dataDir);

}  // namespace app
