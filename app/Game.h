#pragma once

#include "app/Options.h"

namespace engine {
class Engine;
}

namespace app {

// The window build's loop; main() hands it over so that this library (and every
// test that links it) stays free of window and GL code.
using WindowRunner = int (*)(const Options&, engine::Engine&);

// Registers the engine's components, loads the first scene and runs it: headless,
// or in the window.
int runGame(const Options& options, WindowRunner window);

}  // namespace app
