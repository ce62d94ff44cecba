#include "app/Game.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/render/RenderComponents.h"

namespace app {

namespace {

int runHeadless(const Options& options, engine::Engine& engine) {
    double limit = options.seconds > 0 ? options.seconds : 10;
    while (engine.time().frameTime < limit) engine.tick(options.frameDt);
    return 0;
}

// Without --headless the game runs in the window.
int runInteractive(const Options& options, engine::Engine& engine, WindowRunner window) {
    if (!window) {
        engine::log::error("this build has no window; run with --headless");
        return 2;
    }
    return window(options, engine);
}

}  // namespace

int runGame(const Options& options, WindowRunner window) {
    engine::render::registerRenderComponents();
    engine::audio::registerAudioComponents();
    engine::Engine engine(SHAMBLE_ASSET_DIR);
    std::string error;
    std::string scene = options.scene;
    if (scene.empty()) {
        if (!engine.scenes().loadBuildList(error) || engine.scenes().buildList().empty()) {
            engine::log::error("no scene to start: " + (error.empty() ? "the build list is empty" : error));
            return 2;
        }
        scene = engine.scenes().buildList().front();
    }
    if (!engine.scenes().loadSceneNow(scene, error)) {
        engine::log::error("scene '" + scene + "': " + error);
        return 2;
    }
    return options.headless ? runHeadless(options, engine) : runInteractive(options, engine, window);
}

}  // namespace app
