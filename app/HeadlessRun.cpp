#include "app/HeadlessRun.h"

#include "app/AdSetup.h"
#include "app/FrameSequence.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/core/ScreenInfo.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Workers.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace app {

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
    // Focus moves and the report's rects are laid out on the screen a window of that size would be.
    engine::ScreenInfo& screen = engine.service<engine::ScreenInfo>();
    screen.size = {static_cast<float>(options.width > 0 ? options.width : 1280),
                   static_cast<float>(options.height > 0 ? options.height : 720)};
    if (options.pixelRatio > 0) screen.pixelRatio = options.pixelRatio;
    if (const auto& a = options.safeArea) screen.safeArea = {(*a)[0], (*a)[1], (*a)[2], (*a)[3]};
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
    // An advert on screen stops the game, not the run: its seconds count toward the end.
    FrameSequence frames(engine, options.script);
    const long long frameCap = static_cast<long long>(until / options.frameDt * 4) + 1000;
    long long shown = 0;
    std::vector<double> wallMs;
    engine::TickTimes stages;
    engine.setTickTimes(&stages);
    wallMs.reserve(static_cast<size_t>(std::min<long long>(frameCap, 1 << 20)));
    while (frames.runSeconds() + 1e-9 < until && shown++ < frameCap) {
        auto t0 = std::chrono::steady_clock::now();
        const auto before = engine.time().frameCount;
        if (frames.run(options.frameDt, screen.size, false, until) == FrameSequence::Shown::Advert) continue;
        // Per simulation frame: a display faster than the frames runs none some of the time.
        if (const auto ran = engine.time().frameCount - before; ran > 0)
            wallMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                             static_cast<double>(ran));
        if (engine.quitRequested()) break;
    }
    engine.setTickTimes(nullptr);
    result.report = buildReport(engine, engine.scenes().activeScene().empty() ? scene : engine.scenes().activeScene());
    // Wall time per frame: what the machine took, so not part of what a seed repeats.
    std::sort(wallMs.begin(), wallMs.end());
    auto at = [&](double q) { return wallMs.empty() ? 0.0 : wallMs[static_cast<size_t>(q * static_cast<double>(wallMs.size() - 1))]; };
    // The crowd steps every other frame, so the frames fall in two groups and the median
    // jumps between them from run to run; the mean weighs both.
    double total = 0;
    for (double ms : wallMs) total += ms;
    const double mean = wallMs.empty() ? 0.0 : total / static_cast<double>(wallMs.size());
    result.report["frameMs"] = {{"median", at(0.5)}, {"mean", mean}, {"p99", at(0.99)}};
    // And the mean per frame of each stage of the tick, for where the time goes.
    nlohmann::json& byStage = result.report["frameMs"]["stages"];
    byStage = nlohmann::json::object();
    const double ticks = static_cast<double>(std::max(stages.ticks(), 1LL));
    for (int k = 0; k < engine::TickTimes::kStages; ++k) {
        const auto stage = static_cast<engine::TickTimes::Stage>(k);
        byStage[engine::TickTimes::name(stage)] = stages.milliseconds(stage) / ticks;
    }
    result.report["threads"] = engine::workerCount();
    return result;
}

}  // namespace app
