// What a level's load costs: the scene, its city (copies of the shared pieces) and the
// navigation mesh built from them, in the one frame the loading panel covers.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/nav/NavComponents.h"
#include "engine/store/ProgressStore.h"
#include "game/registerGame.h"

namespace {

void BM_LevelLoad(benchmark::State& state) {
    engine::log::setStderrLevel(engine::LogLevel::Error);
    engine::MemoryStore store;
    store.setInt("level", static_cast<int>(state.range(0)));
    engine::Engine engine{SHAMBLE_ASSET_DIR};
    engine.setStore(&store);
    game::registerGame(engine);
    std::string error;
    for (auto _ : state)
        if (!engine.scenes().loadSceneNow("game", error)) return state.SkipWithError(error.c_str());
    state.counters["objects"] = static_cast<double>(engine.objectCount());
    state.counters["polygons"] = engine.service<engine::NavSystem>().world().polygonCount();
    engine::log::setStderrLevel(engine::LogLevel::Info);
}

}  // namespace

// Levels 1, 2 and 7: Shanghai, bombay and London.
BENCHMARK(BM_LevelLoad)->Arg(1)->Arg(2)->Arg(7)->Iterations(5)->Unit(benchmark::kMillisecond);
