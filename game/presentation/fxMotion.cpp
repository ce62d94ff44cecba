#include "game/presentation/fxMotion.h"

#include <algorithm>
#include <cstdint>
#include <string>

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

// The start velocity of a piece at `from` named `name` (and `suffix`, for a burst's pieces).
engine::Vec3 launch(engine::Vec3 velocity, float spread, engine::Vec3 from, std::string_view name, std::string_view suffix) {
    if (spread <= 0) return velocity;
    // Through a signed integer: a negative coordinate has no unsigned value of its own.
    std::uint32_t seed = static_cast<std::uint32_t>(static_cast<std::int32_t>(from.x * 97.0f)) * 73856093u ^
                         static_cast<std::uint32_t>(static_cast<std::int32_t>(from.z * 89.0f)) * 19349663u;
    for (char c : name) seed = seed * 31u + static_cast<std::uint32_t>(c);
    for (char c : suffix) seed = seed * 31u + static_cast<std::uint32_t>(c);
    return velocity + engine::Vec3{(hash01(seed) * 2 - 1) * spread, hash01(seed + 1) * spread, (hash01(seed + 2) * 2 - 1) * spread};
}
}  // namespace

engine::render::MeshRenderer* fxMotion::renderer() {
    // Components stay on their object for its life: once found, the renderer is kept.
    if (!renderer_) renderer_ = gameObject().getComponent<engine::render::MeshRenderer>();
    return renderer_;
}

void fxMotion::awake() {
    // All pieces from the first frame drawn, at the burst's origin until they fly.
    if (toCounter || pieces <= 0) return;
    pieceOffset_.assign(static_cast<std::size_t>(pieces), engine::Vec3{});
    if (auto* r = renderer()) r->setPieces(pieceOffset_);
}

void fxMotion::start() {
    from_ = gameObject().position();
    scale0_ = gameObject().localScale();
    const int n = toCounter ? 0 : std::max(pieces, 0);
    if (n == 0) {
        v_ = launch(velocity, spread, from_, gameObject().name(), {});
        return;
    }
    pieceVelocity_.resize(static_cast<std::size_t>(n));
    pieceOffset_.assign(static_cast<std::size_t>(n), engine::Vec3{});
    for (int i = 0; i < n; ++i)
        pieceVelocity_[static_cast<std::size_t>(i)] = launch(velocity, spread, from_, gameObject().name(), std::to_string(i));
    if (auto* r = renderer()) r->setPieces(pieceOffset_);
}

void fxMotion::update() {
    const float dt = deltaTime();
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
    } else if (!pieceVelocity_.empty()) {
        // The burst stays where it started; its pieces fly off it.
        for (std::size_t i = 0; i < pieceVelocity_.size(); ++i) {
            pieceVelocity_[i].y -= gravity * dt;
            pieceOffset_[i] += pieceVelocity_[i] * dt;
        }
        if (auto* r = renderer()) r->setPieces(pieceOffset_);
    } else {
        v_.y -= gravity * dt;
        o.setPosition(o.position() + v_ * dt);
    }
    angle_ += spin * dt;
    if (spin != 0) o.setRotation(engine::Quat::euler(0, angle_, 0));
    o.setLocalScale(scale0_ * (1 + (endScale - 1) * t));
    if (endAlpha < 1)
        if (auto* r = renderer()) r->color.a = 1 + (endAlpha - 1) * t;
}
