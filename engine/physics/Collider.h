#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SwapList.h"
#include "engine/physics/TriggerWorld.h"

namespace engine {

class Collider;
class PhysicsSystem;

template <>
struct EnumNames<physics::ShapeType> {
    static constexpr const char* names[] = {"Sphere", "Capsule", "Box"};
};

// A sphere, capsule (along the object's up axis) or box volume on its object,
// a trigger or solid. Contacts are reported when at least one of the two is a trigger.
class Collider : public Component {
public:
    // Its volume as the trigger world is handed it (physics::Shape says the units); read at enable.
    physics::Shape shape{.type = physics::ShapeType::Capsule};
    bool isTrigger = false;  // a trigger reports contacts; read at enable

    static void describe(Fields& f);
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Whether this and `other` overlapped at the last fixed step and still take part.
    bool touching(const Collider& other) const;

private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    physics::ColliderId id_ = 0;
    std::uint64_t poseStamp_ = 0;  // the object's pose stamp at the last setPose
    int listIndex_ = -1;
};


// Owns the trigger world of the running game: after each fixed step's
// fixedUpdate it moves every collider to its object's pose, finds the contacts
// that began, and tells both objects.
class PhysicsSystem {
public:
    explicit PhysicsSystem(Engine& engine);
    physics::TriggerWorld& world() { return world_; }
    Vec3 gravity() const { return world_.gravity(); }
    void add(Collider& c);
    void remove(Collider& c);
    size_t colliderCount() const { return colliders_.size(); }

private:
    void step();
    // Hands the collider's pose to the world when its object moved since the last step.
    void repose(Collider& c);
    Engine& engine_;
    physics::TriggerWorld world_;
    SwapList<Collider, &Collider::listIndex_> colliders_;
    std::vector<physics::Contact> entered_;
};

}  // namespace engine
