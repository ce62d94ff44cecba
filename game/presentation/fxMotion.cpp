#include "game/presentation/fxMotion.h"

#include <algorithm>
#include <cstdint>

#include "engine/render/RenderComponents.h"
#include "game/state/SceneNames.h"

namespace {
// A fixed spread per piece from its place and name, so effects never draw on the
// game's random numbers (a bite would otherwise change what happens next).
float hash01(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
}  // namespace

void fxMotion::start() {
    v_ = velocity;
    from_ = gameObject().position();
    scale0_ = gameObject().localScale();
    if (spread > 0) {
        // Through a signed integer: a negative coordinate has no unsigned value of its own.
        std::uint32_t seed = static_cast<std::uint32_t>(static_cast<std::int32_t>(from_.x * 97.0f)) * 73856093u ^
                             static_cast<std::uint32_t>(static_cast<std::int32_t>(from_.z * 89.0f)) * 19349663u;
        for (char c : gameObject().name()) seed = seed * 31u + static_cast<std::uint32_t>(c);
        v_ += engine::Vec3{(hash01(seed) * 2 - 1) * spread, hash01(seed + 1) * spread, (hash01(seed + 2) * 2 - 1) * spread};
    }
}

void fxMotion::update() {
    const float dt = engine::deltaTime();
    age_ += dt;
    const float t = life > 0 ? std::min(age_ / life, 1.0f) : 1.0f;
    engine::GameObject& o = gameObject();
    if (toCounter) {
        // Toward the view's top-right corner, eight metres in front of the camera.
        engine::GameObject* cam = o.engine().findFirstWithTag(tags::MainCamera);
        if (!cam) return;
        const engine::Vec3 goal = cam->position() + cam->forward() * 8 + cam->right() * 5.3f + cam->up() * 3.3f;
        const float k = t * t;  // slow off the ground, fast into the corner
        o.setPosition(from_ + (goal - from_) * k);
    } else {
        v_.y -= gravity * dt;
        o.setPosition(o.position() + v_ * dt);
    }
    angle_ += spin * dt;
    if (spin != 0) o.setRotation(engine::Quat::euler(0, angle_, 0));
    o.setLocalScale(scale0_ * (1 + (endScale - 1) * t));
    if (endAlpha < 1)
        if (auto* r = o.getComponent<engine::render::MeshRenderer>()) r->color.a = 1 + (endAlpha - 1) * t;
}
