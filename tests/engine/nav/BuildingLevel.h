#pragma once

#include "engine/nav/NavWorld.h"

// A 40 m plate with a 6 m square building in the middle; the mesh stops short of its
// faces by the agent radius and a cell or two (at about +-3.7). A second plate beyond a
// 10 m gap (z from 30) is an island nothing walks to.
inline engine::nav::StaticGeometry buildingLevelGeometry() {
    engine::nav::StaticGeometry g;
    g.addGround({0, 0, 0}, 20, 20);
    g.addGround({0, 0, 35}, 5, 5);
    g.addBox({0, 2, 0}, {3, 2, 3});
    return g;
}
