#pragma once

namespace engine {
class Engine;
}

namespace game {

// Gives every game component its data name.
void registerGameComponents();
// Names the engine's and the game's components and installs the services and
// reports a fresh engine needs.
void registerGame(engine::Engine& engine);

}  // namespace game
