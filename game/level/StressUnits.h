#pragma once

namespace engine {
class Engine;
}

namespace game {

// Loads the level's extra load: n more units over the whole city, every second one a
// civilian, the others zombies handed round the rival hordes with their horde's look.
// Positions come from the engine's seeded generator, so a seed gives the same city.
// Returns how many were placed (0 when the level has no rival or no mesh).
int addStressUnits(engine::Engine& engine, int n);

// Every load of the level adds n units once its leaders are out (after its first frame's
// creation steps): the stress run behind --units.
void enableStressUnits(engine::Engine& engine, int n);

}  // namespace game
