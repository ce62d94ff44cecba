#pragma once

#include "engine/core/Engine.h"

// Developer mode (`--dev`): only then do the developer keys act (Delete clears all
// progress, Insert adds coins), so one stray key press cannot erase a player's progress.
struct DevMode {
    bool on = false;
};

inline bool devMode(engine::Engine& e) { return e.service<DevMode>().on; }
