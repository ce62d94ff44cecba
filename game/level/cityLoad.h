#pragma once

#include <string>

#include "engine/core/Engine.h"

// Builds the level's city under its own object when the level scene loads: after the
// scene's objects exist and before the navigation mesh is made from them, so the mesh is
// the city's. Puts the player's leader on the city's start crossing, the camera with it.
class cityLoad : public engine::Component {
public:
    // Designer-set, read once at awake.
    std::string folder = "Cities/";            // resource folder of the cities, one per name
    engine::Ref<engine::GameObject> leader;    // moved to the city's "Start"
    engine::Ref<engine::GameObject> view;      // keeps its offset from the leader

    // The entry of the level list this level stands in, and its name.
    int cityIndex = 1;
    std::string cityName;

    static void describe(engine::Fields& f);
    void awake() override;

    // The entry for a level: its own up to the list's end, a random one past it.
    static int cityFor(int level);
};
