#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/nav/NavComponents.h"

class AgentLinkMover;

// The unit's navigation controller: the one way game code steers a unit, plus a
// vertical body offset that a jump can raise and lower.
class ControllerHalvex : public engine::Component {
public:
    engine::Ref<engine::NavMeshAgent> agent;  // read live; its body offset is taken once, at start
    float gravity_multiplier = 1;  // factor on the physics gravity; read live, every jump step
    engine::Ref<engine::GameObject> transform_cached;

    static void describe(engine::Fields& f);
    // Its update sets its own agent's body offset and its own cooldown.
    static constexpr bool kUpdateOnWorkers = true;

    void SetDestination(engine::Vec3 pos);
    // Nothing in the game assigns the state: unconfigured controllers answer none.
    std::optional<std::string> GetCurrentState() const { return current_state; }

    // A timed routine that lifts the body at `jump_power` metres per second upward and
    // lets it fall back under gravity.
    virtual engine::Routine JumpOverFence(float jump_power);

    float baseHeight() const { return base_height; }
    // Asked of the agent when wanted rather than copied every frame for every unit.
    engine::Vec3 horizontalVelocity() const;

protected:
    friend class engine::ComponentType;
    void onEnable() override;
    void start() override;
    void update() override;

    engine::Ref<AgentLinkMover> agent_link_mover;
    float base_height = 0;
    float base_offset = 0;
    float jump_cooldown = 0;
    std::optional<std::string> current_state;
    std::map<int, std::string> states;
};
