// Spawning the game's own templates into the running level, as play does: 100
// copies of a unit, effect or bullet per iteration, made at a zombie's place and
// woken (Awake, OnEnable). Removing them and the frame that ends them are untimed.
#include <benchmark/benchmark.h>

#include "support/Goals.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "game/registerGame.h"

using namespace engine;

namespace {

constexpr int kCopies = 100;

// The loaded game scene that the spawns go into. ok turns true only after the scene has loaded and
// run one frame, so callers must check it before using the engine.
struct SpawnLevel {
    // Declared before engine, so it is destroyed after it: the engine is given a pointer to this
    // store.
    MemoryStore store;
    Engine engine{SHAMBLE_ASSET_DIR};
    bool ok = false;
    SpawnLevel() {
        log::setStderrEnabled(false);
        // A fixed seed and level number give each run the same starting point.
        random::seed(42);
        store.setInt("level", 7);
        engine.setStore(&store);
        game::registerGame(engine);
        std::string error;
        if (!engine.scenes().loadSceneNow("game", error)) return;
        engine.tick(1.0f / 60);
        ok = true;
    }
};

// Kept from one template's benchmark to the next, ended before any other engine is made.
std::unique_ptr<SpawnLevel>& spawnSlot() {
    static std::unique_ptr<SpawnLevel> level;
    return level;
}
void endSpawnLevel() { spawnSlot().reset(); }
const bool spawnEnd = (bench::addSessionEnd(endSpawnLevel), true);

SpawnLevel& spawnLevel() {
    if (!spawnSlot()) {
        bench::endSessions();
        spawnSlot() = std::make_unique<SpawnLevel>();
    }
    return *spawnSlot();
}

void BM_Instantiate(benchmark::State& state, const std::string& path) {
    SpawnLevel& l = spawnLevel();
    if (!l.ok) return state.SkipWithError("the game scene did not load");
    Template t = l.engine.resources().load(path);
    if (!t) return state.SkipWithError("no such template");
    auto zombies = l.engine.findWithTag("zombie");
    // Copied before the loop, so the spawn point stays put even if that zombie moves or goes away
    // in later ticks; without zombies it is the default Vec3.
    Vec3 at = zombies.empty() ? Vec3{} : zombies.front()->position();
    std::vector<GameObject*> made(kCopies);
    for (auto _ : state) {
        for (int i = 0; i < kCopies; ++i) made[static_cast<size_t>(i)] = l.engine.instantiate(t, at, {});
        state.PauseTiming();
        for (GameObject* o : made)
            if (o) l.engine.remove(*o);
        // Ends each pass with a frame after the removals, so copies do not pile up from one
        // iteration to the next.
        l.engine.tick(1.0f / 60);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCopies);
}

BENCHMARK_CAPTURE(BM_Instantiate, zombie1, std::string("zombie1"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Instantiate, civilian0, std::string("civilian0"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Instantiate, bullet, std::string("bullet"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Instantiate, Birth_fx, std::string("FX/Birth_fx"))->Unit(benchmark::kMicrosecond);

}  // namespace
