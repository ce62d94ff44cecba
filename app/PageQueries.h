#pragma once

namespace engine {
class Engine;
}

namespace app {

// The engine the page may ask about (the browser build's checks read the game's state
// through it: where a button is, whether a panel shows, how often a skill was used).
void setPageEngine(engine::Engine* engine);

}  // namespace app
