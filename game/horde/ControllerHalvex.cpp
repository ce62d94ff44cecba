#include "game/horde/ControllerHalvex.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "game/horde/AgentLinkMover.h"

void ControllerHalvex::describe(engine::Fields& f) {
    f.field("agent", &ControllerHalvex::agent);
    f.field("gravity_multiplier", &ControllerHalvex::gravity_multiplier, {0, 100});
}

void ControllerHalvex::SetDestination(engine::Vec3 pos) {
    if (agent) agent->setDestination(pos);
}

void ControllerHalvex::onEnable() { transform_cached = gameObject().ref(); }

void ControllerHalvex::start() {
    if (!agent_link_mover) agent_link_mover = gameObject().getComponent<AgentLinkMover>();
    base_height = 0;
    // Read once, before update begins to overwrite the agent's value; adding to the overwritten
    // value would pile up the height every frame.
    base_offset = agent ? agent->baseOffset : 0.0f;
    states.clear();
}

void ControllerHalvex::update() {
    if (agent) agent->baseOffset = base_height + base_offset;
    jump_cooldown -= deltaTime();
}

engine::Vec3 ControllerHalvex::horizontalVelocity() const {
    if (!agent) return {};
    const engine::Vec3 v = agent->velocity();
    return {v.x, 0, v.z};
}

engine::Routine ControllerHalvex::JumpOverFence(float power) {
    float v = power;
    const float g = gameObject().engine().service<engine::PhysicsSystem>().gravity().y;
    jump_cooldown = 1;
    base_height = 0.1f;
    while (true) {
        if (!(base_height > 0)) {
            base_height = 0;
            co_return;
        }
        const float dt = deltaTime();
        // A lerp of v toward 0 by v * 0.2 * dt, clamped as lerp clamps its fraction.
        float c = std::clamp(v * 0.2f * dt, 0.0f, 1.0f);
        v = v * (1 - c);
        v += g * gravity_multiplier * dt;
        base_height += v * dt;
        base_height += g * gravity_multiplier * dt;  // gravity acts on the height a second time, directly
        co_await engine::nextFrame();
    }
}
