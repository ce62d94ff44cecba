#pragma once

#include "engine/core/Engine.h"
#include "engine/nav/NavComponents.h"
#include "game/horde/OffMeshLinkMoveMethod.h"

// Takes over when the unit's agent reaches a navigation link and carries the
// body across: at once, at walking speed, or along a parabolic hop.
class AgentLinkMover : public engine::Component {
public:
    // Read live, at each link reached.
    OffMeshLinkMoveMethod method = OffMeshLinkMoveMethod::Parabola;

    static void describe(engine::Fields& f);
    void start() override;

private:
    engine::Routine watchLinks();
    engine::Routine NormalSpeed(engine::NavMeshAgent& agent);
    engine::Routine Parabola(engine::NavMeshAgent& agent, float height, float duration);
};
