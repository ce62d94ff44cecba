#pragma once

namespace engine {
class Engine;
}

namespace game {

// Gives every game component its data name and hooks the game's reports and
// services into a fresh engine.
void registerGame(engine::Engine& engine);

}  // namespace game
