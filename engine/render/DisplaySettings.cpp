#include "engine/render/DisplaySettings.h"

#include <iterator>

#include "engine/store/ProgressStore.h"

namespace engine::render {

int drawQuality(const ProgressStore& store) {
    if (!store.has(kDrawQualityKey)) return kQualitySteps[0];
    const int v = store.getInt(kDrawQualityKey);
    int best = kQualitySteps[0];
    for (int q : kQualitySteps)
        if (q >= v && q < best) best = q;
    return best;
}

float resolutionScale(const ProgressStore& store) { return static_cast<float>(drawQuality(store)) / 100; }

int frameCap(const ProgressStore& store) {
    const int v = store.getInt(kFrameCapKey);
    for (int c : kFrameCapSteps)
        if (c == v) return c;
    return 0;
}

namespace {
template <size_t N>
int nextOf(const int (&steps)[N], int current) {
    for (size_t i = 0; i < N; ++i)
        if (steps[i] == current) return steps[(i + 1) % N];
    return steps[0];
}
}  // namespace

int nextDrawQuality(int quality) { return nextOf(kQualitySteps, quality); }
int nextFrameCap(int cap) { return nextOf(kFrameCapSteps, cap); }

double frameBudget(int cap) { return cap > 0 ? 1.0 / cap : 0; }

}  // namespace engine::render
