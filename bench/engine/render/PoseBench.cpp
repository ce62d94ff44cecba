/*
 * Times the pose work for one character: bodyPose turns a clip and a phase into a pose, and
 * resolveBody turns that pose and the pivots into matrices in out. The second benchmark adds the
 * blending of two clips.
 */
#include <benchmark/benchmark.h>

#include "engine/render/ProceduralPose.h"

using namespace engine;
using namespace engine::render;

// What one character costs the renderer per frame: its clip's pose, then the
// seven model-space matrices.
static void BM_PoseAndResolve(benchmark::State& state) {
    const Vec3 pivots[kPosePartCount] = {{},           {0, 0.9f, 0},     {0, 1.5f, 0},     {-0.27f, 1.42f, 0},
                                         {0.27f, 1.42f, 0}, {-0.1f, 0.9f, 0}, {0.1f, 0.9f, 0}};
    Mat4 out[kPosePartCount];
    float phase = 0;
    for (auto _ : state) {
        BodyPose pose = bodyPose(PoseClip::ZombieRun, phase, 1.0f);
        resolveBody(pose, pivots, out);
        benchmark::DoNotOptimize(out);
        // The phase moves on so that iterations differ; it is not wrapped, and passes 1 after 77
        // steps (77 * 0.013 = 1.001).
        phase += 0.013f;
    }
}
BENCHMARK(BM_PoseAndResolve);

static void BM_PoseBlendAndResolve(benchmark::State& state) {
    const Vec3 pivots[kPosePartCount] = {};
    Mat4 out[kPosePartCount];
    float phase = 0;
    for (auto _ : state) {
        // Each iteration pays for two poses, one blend and one resolve.
        BodyPose pose = blendBody(bodyPose(PoseClip::ZombieIdle, phase), bodyPose(PoseClip::ZombieRun, phase), 0.4f);
        resolveBody(pose, pivots, out);
        benchmark::DoNotOptimize(out);
        phase += 0.013f;
    }
}
BENCHMARK(BM_PoseBlendAndResolve);
