#pragma once

#include "engine/core/Engine.h"

// Keeps its object trailing the target at the offset the two had at the start,
// moving there smoothly after all per-frame work. Position only.
class smoothFollow : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    float smoothTime = 0.3f;
    engine::Vec3 velocity{};
    float posTempX = 0;
    float posTempY = 0;
    float posTempZ = 0;

    static void describe(engine::Fields& f);
    void start() override;
    void lateUpdate() override;
};
