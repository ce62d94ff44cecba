#pragma once

#include "engine/core/Engine.h"

// Keeps its object trailing the target at the offset the two had at the start,
// moving there smoothly after all per-frame work. Position only.
class smoothFollow : public engine::Component {
public:
    // All read live, every late update; the offset is taken from target once, at start.
    engine::Ref<engine::GameObject> target;
    float smoothTime = 0.3f;  // seconds, roughly the time to close the gap
    engine::Vec3 velocity{};  // m/s the smoothing carries; it writes it back every frame
    float posTempX = 0;
    float posTempY = 0;
    float posTempZ = 0;

    static void describe(engine::Fields& f);
    void start() override;
    void lateUpdate() override;
};
