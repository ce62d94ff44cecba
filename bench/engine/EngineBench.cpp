#include <benchmark/benchmark.h>

#include "support/Goals.h"

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "support/BenchAssets.h"

using namespace engine;

namespace {

class Spinner : public Component {
public:
    float angle = 0;
    void update() override {
        angle += deltaTime();
        gameObject().setLocalRotation(Quat::axisAngle(Vec3::up(), angle));
    }
};

class Idle : public Component {};

// One frame of N objects that each run an update hook; reported per object.
void BM_FrameWithUpdateHooks(benchmark::State& state) {
    ComponentType::registerAs<Spinner>("BenchSpinner");
    bench::endSessions();
    Engine e;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject& o = e.createObject("o");
        o.addComponent<Spinner>();
        o.addComponent<Idle>();  // no hooks: must cost nothing per frame
    }
    e.tick(1.0f / 60);
    for (auto _ : state) e.tick(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithUpdateHooks)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Instantiate 1,000 copies of a template with children and fields, then remove them.
void BM_InstantiateAndRemove(benchmark::State& state) {
    ComponentType::registerAs<Spinner>("BenchSpinner");
    BenchAssets assets;
    assets.resource("unit", R"({"name": "Unit", "tag": "zombie",
        "components": [{"type": "BenchSpinner"}],
        "children": [{"name": "Body"}, {"name": "Points", "children": [{"name": "P1"}, {"name": "P2"}]}]})");
    bench::endSessions();
    Engine e(assets.root());
    Template t = e.resources().load("unit");
    const int n = static_cast<int>(state.range(0));
    std::vector<GameObject*> made(static_cast<size_t>(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) made[static_cast<size_t>(i)] = e.instantiate(t, {float(i), 0, 0}, {});
        for (GameObject* o : made) e.remove(*o);
        e.tick(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InstantiateAndRemove)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
