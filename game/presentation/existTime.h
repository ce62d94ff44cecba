#pragma once

#include "engine/core/Engine.h"

// Removes its own object a fixed time after creation: effects, markers and
// flee points that the code spawning them never removes.
class existTime : public engine::Component {
public:
    float eTime = 2;  // seconds from creation to removal; read once, at start

    static void describe(engine::Fields& f) { f.field("eTime", &existTime::eTime, {0, 3600}); }
    void start() override { removeAfter(gameObject(), eTime); }
};
