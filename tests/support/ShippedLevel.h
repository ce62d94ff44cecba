#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "game/level/AutoPlayer.h"
#include "game/registerGame.h"

// The shipped game as it runs: the real assets, the game registered, the stored level
// set on an in-memory store, the bot playing if asked. load() opens the level scene.
struct ShippedLevel {
    engine::MemoryStore store;
    engine::Engine engine{std::string(SHAMBLE_SOURCE_DIR) + "/assets"};

    ShippedLevel(int level, bool bot) {
        engine::log::setStderrLevel(engine::LogLevel::Error);
        store.setInt("level", level);
        engine.setStore(&store);
        game::registerGame(engine);
        if (bot) game::enableAutoplay(engine);
    }
    ~ShippedLevel() { engine::log::setStderrLevel(engine::LogLevel::Info); }
    ShippedLevel(const ShippedLevel&) = delete;
    ShippedLevel& operator=(const ShippedLevel&) = delete;

    bool load() {
        std::string error;
        const bool loaded = engine.scenes().loadSceneNow("game", error);
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }
};
