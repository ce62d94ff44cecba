#pragma once

#include "engine/core/Engine.h"

// The shooter's projectile: aimed once at creation, flies straight, hits the
// first enemy zombie it touches and passes through everything else.
class bullet : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> targetAtk;
    float speed = 20;  // metres per second; read live, every update
    float atkCount = 0;

    static void describe(engine::Fields& f) { f.field("speed", &bullet::speed, {0, 1000}); }
    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;
};
