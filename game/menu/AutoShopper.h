#pragma once

namespace engine {
class Engine;
}

namespace game {

// The bot's shopping between levels, through the main menu's own buttons: it
// looks at every unlocked type's life and attack prices and the horde's speed
// price, buys the cheapest step it can afford, and repeats until nothing is
// affordable. Returns the steps bought; 0 when no menu is loaded.
int shopCheapestFirst(engine::Engine& engine);

}  // namespace game
