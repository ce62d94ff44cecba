#include "app/HeadlessRun.h"

#include "app/AdSetup.h"
#include "engine/ads/AdService.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/FocusNav.h"

namespace app {

namespace {
// Focus moves by screen position; a headless run lays its UI out on the canvases' own size.
constexpr engine::Vec2 kHeadlessScreen{1280, 720};
}  // namespace

nlohmann::json buildReport(engine::Engine& engine, const std::string& scene) {
    const auto& t = engine.time();
    auto counts = engine::log::counts();
    nlohmann::json r;
    r["scene"] = scene;
    r["frames"] = t.frameCount;
    r["fixedSteps"] = t.fixedStepCount;
    r["time"] = t.frameTime;
    r["runTime"] = t.unscaledTime;
    r["scenes"] = engine.scenes().history();
    r["objects"] = engine.objectCount();
    r["log"] = {{"info", counts[0]}, {"warning", counts[1]}, {"error", counts[2]}};
    engine::ReportWriters::writeAll(engine, r);
    return r;
}

RunResult runHeadless(const Options& options, engine::Engine& engine) {
    RunResult result;
    std::string scene = options.scene;
    if (scene.empty()) {
        if (engine.scenes().buildList().empty()) {
            engine::log::error("no scene to start: the build list is empty");
            result.exitCode = 1;
            return result;
        }
        scene = engine.scenes().buildList().front();
    }
    setUpAds(options, engine, scene);
    std::string error;
    if (!engine.scenes().loadSceneNow(scene, error)) {
        engine::log::error("cannot start: " + error);
        result.exitCode = 1;
        result.report = buildReport(engine, scene);
        return result;
    }
    // Seconds of frames run, which a pause (game speed 0) does not stop.
    const double until = options.seconds;
    ScriptedInput script(options.script);
    // An advert on screen stops the game, not the run: its seconds count toward the end.
    auto& ads = engine.service<engine::ads::AdService>();
    double adSeconds = 0;
    while (engine.time().unscaledTime + adSeconds + 1e-9 < until) {
        ads.frame(options.frameDt);
        if (ads.covering()) {
            adSeconds += options.frameDt;
            continue;
        }
        script.beforeTick(engine);
        engine::ui::routeFocus(engine, engine.input(), kHeadlessScreen);
        engine.tick(options.frameDt);
    }
    result.report = buildReport(engine, engine.scenes().activeScene().empty() ? scene : engine.scenes().activeScene());
    return result;
}

}  // namespace app
