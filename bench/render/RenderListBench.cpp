#include <benchmark/benchmark.h>

#include "support/Goals.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/NullBackend.h"
#include "engine/render/PoseSource.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"

using namespace engine;
using namespace engine::render;

namespace {

// A pose that costs what a procedural swing costs: one rotation about the pivot per part.
Mat4 swing(std::string_view, float phase, std::string_view part, Vec3 pivot) {
    float a = std::sin(phase * 6.2831853f) * (part.size() > 3 && part[0] == 'l' ? 0.6f : 0.3f);
    Mat4 toPivot = Mat4::trs(pivot, {}, Vec3::one());
    Mat4 back = Mat4::trs(-pivot, {}, Vec3::one());
    return toPivot * Mat4::trs({}, Quat::axisAngle(Vec3::right(), a), Vec3::one()) * back;
}

// One frame of a horde of six-part figures in two looks, seen from above, on the
// null backend: the time is the renderer's own CPU work (culling, posing, grouping).
void BM_RenderHorde(benchmark::State& state) {
    registerRenderComponents();
    setPoseFunction(&swing);
    bench::endSessions();
    Engine e(SHAMBLE_ASSET_DIR);
    GameObject& cam = e.createObject("Camera");
    cam.setTag("MainCamera");
    cam.setPosition({0, 40, -30});
    cam.setRotation(Quat::euler(50, 0, 0));
    cam.addComponent<Camera>();
    const int n = static_cast<int>(state.range(0));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    std::vector<MeshRenderer*> units;
    for (int i = 0; i < n; ++i) {
        GameObject& o = e.createObject("Zombie");
        o.setPosition({static_cast<float>(i % side) * 0.8f - side * 0.4f, 0, static_cast<float>(i / side) * 0.8f});
        auto& r = o.addComponent<MeshRenderer>();
        r.model.name = "test_figure";
        r.texture.name = i % 2 ? "test_checker" : "";
        r.clip = "walk";
        units.push_back(&r);
    }
    NullBackend backend;
    Renderer renderer(backend, e.assetRoot());
    const Camera* camera = renderer.mainCamera(e);
    float phase = 0;
    for (auto _ : state) {
        // Round the cycle, as an animator's phase goes: the poses kept by step serve again.
        phase = std::fmod(phase + 0.01f, 1.0f);
        for (MeshRenderer* r : units) r->phase = phase;
        renderer.render(e, camera, 1280, 720);
        benchmark::DoNotOptimize(backend.stats().instances);
    }
    setPoseFunction(nullptr);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["units_drawn"] = renderer.stats().unitsDrawn;
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["ns_per_unit"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderHorde)->Arg(10)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
