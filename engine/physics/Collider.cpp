#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/Workers.h"

namespace engine {

namespace {
constexpr int kPoseGrain = 128;  // colliders per task
}  // namespace

PhysicsSystem::PhysicsSystem(Engine& engine) : engine_(engine) {
    // The callback holds this, so the system must stay at one address while the engine can still
    // run it.
    engine_.addSystem(Stage::AfterFixedStep, [this] { step(); });
}

void PhysicsSystem::add(Collider& c) {
    c.system_ = this;
    c.id_ = world_.add(c.shape, c.isTrigger, reinterpret_cast<std::uint64_t>(&c));
    const GameObject& o = c.gameObject();
    world_.setPose(c.id_, o.position(), o.rotation(), o.lossyScale());
    c.poseStamp_ = 0;
    colliders_.add(c);
}

void PhysicsSystem::remove(Collider& c) {
    colliders_.remove(c);
    world_.remove(c.id_);
    // find() in the world rejects id 0, and a contact still waiting in this step no longer matches
    // the collider's id.
    c.id_ = 0;
    c.system_ = nullptr;
}

void PhysicsSystem::repose(Collider& c) {
    const GameObject& o = c.gameObject();
    const std::uint64_t stamp = o.poseStamp();
    if (stamp == c.poseStamp_) return;  // not moved since its last pose
    c.poseStamp_ = stamp;
    world_.setPose(c.id_, o.position(), o.rotation(), o.lossyScale());
}

void PhysicsSystem::step() {
    // Colliders on root objects take their poses on the workers: each writes only its own
    // body. The others go after, here: their poses read the parents' cached world matrices.
    parallelFor(static_cast<int>(colliders_.size()), kPoseGrain, [this](int b, int e, int) {
        for (int i = b; i < e; ++i) {
            Collider& c = *colliders_[static_cast<size_t>(i)];
            if (!c.gameObject().parent()) repose(c);
        }
    });
    for (Collider* c : colliders_)
        if (c->gameObject().parent()) repose(*c);
    world_.step(entered_);
    for (const physics::Contact& k : entered_) {
        auto* a = reinterpret_cast<Collider*>(k.userA);
        auto* b = reinterpret_cast<Collider*>(k.userB);
        // An earlier contact of this step may have switched one of them off (a unit that died).
        auto live = [this](Collider* c, physics::ColliderId id) {
            // Comparing ids also catches a collider switched off and on again by a callback: it
            // has a new id, and this contact belongs to the old one.
            return c->id_ == id && c->isActiveAndEnabled() && !c->gameObject().removalPending() && world_.enabled(id);
        };
        for (GameObject* side : {&a->gameObject(), &b->gameObject()}) {
            Collider& other = side == &a->gameObject() ? *b : *a;
            // The size is read again on each pass because a callback may change the component
            // list.
            for (size_t i = 0; i < side->components().size(); ++i) {
                if (!live(a, k.a) || !live(b, k.b)) break;
                Component* comp = side->components()[i].get();
                if ((comp->type().hooks() & HookTriggerEnter) && comp->isActiveAndEnabled()) comp->onTriggerEnter(other);
            }
        }
    }
}

void Collider::describe(Fields& f) {
    using S = physics::Shape;
    f.field("shape", &Collider::shape, &S::type);
    f.field("center", &Collider::shape, &S::center, {-1000, 1000});
    f.field("radius", &Collider::shape, &S::radius, {0, 1000});
    f.field("height", &Collider::shape, &S::height, {0, 1000});
    f.field("size", &Collider::shape, &S::size, {0, 1000});
    f.field("isTrigger", &Collider::isTrigger);
}

void Collider::onEnable() {
    // A set system_ means already registered, so a repeated enable adds no second body.
    if (!system_) gameObject().engine().service<PhysicsSystem>().add(*this);
}

void Collider::onDisable() {
    if (system_) system_->remove(*this);
}

void Collider::onDestroy() { onDisable(); }

bool Collider::touching(const Collider& other) const {
    return system_ && system_ == other.system_ && system_->world().inContact(id_, other.id_);
}

}  // namespace engine
