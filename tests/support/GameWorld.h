#pragma once

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "game/registerGame.h"
#include "support/TempAssets.h"

// An engine with every component and service of the game, on a scratch asset folder.
struct GameWorld {
    TempAssets assets;
    engine::Engine engine{assets.root()};

    GameWorld() { game::registerGame(engine); }

    bool load(const std::string& scene, const std::string& text) {
        assets.scene(scene, text);
        std::string error;
        bool ok = engine.scenes().loadSceneNow(scene, error);
        if (!ok) lastError = error;
        return ok;
    }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine.tick(dt);
    }
    std::string lastError;
};
