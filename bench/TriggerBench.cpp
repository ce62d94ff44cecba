#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/TriggerWorld.h"

using namespace engine;
using namespace engine::physics;

namespace {

// Small local generator: the wander itself should cost next to nothing.
struct XorShift {
    std::uint64_t s;
    float unit() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<float>(s >> 40) * (1.0f / 16777216.0f);
    }
};

struct Walker {
    ColliderId id;
    float x, z, heading;
};

// One fixed step of a horde: every collider wanders on a square plane and is
// posed, then the world steps. One in ten colliders is a trigger (a few hundred
// at the top end), the rest are the zombies' and civilians' capsules.
enum class Run { Step, WanderOnly };

void runHorde(benchmark::State& state, float planeSize, Run run) {
    const int count = static_cast<int>(state.range(0));
    constexpr float kSpeed = 1.5f, kDt = 0.02f;
    XorShift rng{0x9E3779B97F4A7C15ULL};
    TriggerWorld world;
    const Shape capsule{ShapeType::Capsule, {0, 0.9f, 0}, 0.4f, 1.8f};
    const Shape zone{ShapeType::Sphere, {0, 0.9f, 0}, 1.5f};
    std::vector<Walker> walkers;
    for (int i = 0; i < count; ++i) {
        bool trigger = i % 10 == 0;
        ColliderId id = world.add(trigger ? zone : capsule, trigger, static_cast<std::uint64_t>(i));
        walkers.push_back({id, rng.unit() * planeSize, rng.unit() * planeSize, rng.unit() * 6.2831853f});
    }
    std::vector<Contact> entered;
    Quat sink;
    auto frame = [&] {
        for (Walker& w : walkers) {
            w.heading += (rng.unit() - 0.5f) * 0.4f;
            float nx = w.x + std::sin(w.heading) * kSpeed * kDt;
            float nz = w.z + std::cos(w.heading) * kSpeed * kDt;
            if (nx < 0 || nx > planeSize || nz < 0 || nz > planeSize) {
                w.heading += 3.1415926f;  // turn back at the edge
            } else {
                w.x = nx;
                w.z = nz;
            }
            Quat facing = Quat::axisAngle(Vec3::up(), w.heading);
            if (run == Run::Step) {
                world.setPose(w.id, {w.x, 0, w.z}, facing, Vec3::one());
            } else {
                sink = facing;
                benchmark::DoNotOptimize(sink);
            }
        }
        if (run == Run::Step) world.step(entered);
    };
    for (int i = 0; i < 50; ++i) frame();  // grows the scratch vectors and settles contacts

    std::size_t enters = 0;
    for (auto _ : state) {
        frame();
        enters += entered.size();
        benchmark::DoNotOptimize(entered.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_collider"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    if (run == Run::Step) {
        state.counters["enters_per_step"] =
            benchmark::Counter(static_cast<double>(enters), benchmark::Counter::kAvgIterations);
        state.counters["contacts"] = static_cast<double>(world.contactCount());
    }
}

// The game's case: a 100 m plane, so the crowd thickens as it grows.
void BM_TriggerStep(benchmark::State& state) { runHorde(state, 100, Run::Step); }
// The same crowd density at every size (4000 per 100 m square), to show the
// cost per collider stays flat.
void BM_TriggerStepSameDensity(benchmark::State& state) {
    runHorde(state, 100 * std::sqrt(static_cast<float>(state.range(0)) / 4000), Run::Step);
}
// What the wander and its rotations cost without the world: subtract from the above.
void BM_WanderOnly(benchmark::State& state) { runHorde(state, 100, Run::WanderOnly); }

}  // namespace

BENCHMARK(BM_TriggerStep)->Arg(250)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriggerStepSameDensity)->Arg(250)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WanderOnly)->Arg(250)->Arg(4000)->Unit(benchmark::kMicrosecond);
