#include "game/horde/AgentLinkMover.h"

void AgentLinkMover::describe(engine::Fields& f) {
    f.field("method", &AgentLinkMover::method);
}

void AgentLinkMover::start() { startRoutine(watchLinks()); }

engine::Routine AgentLinkMover::watchLinks() {
    engine::NavMeshAgent* agent = gameObject().getComponent<engine::NavMeshAgent>();
    if (!agent) co_return;
    agent->setAutoTraverseOffMeshLink(false);  // the agent stops at a link and waits for us
    // Looked at every frame, but by the routine loop: the routine itself wakes only at a link.
    constexpr engine::Routine::Condition onLink = [](const void* a) {
        return static_cast<const engine::NavMeshAgent*>(a)->isOnOffMeshLink();
    };
    while (true) {
        co_await engine::until(onLink, agent);
        if (method == OffMeshLinkMoveMethod::Parabola) {
            co_await Parabola(*agent, 2.0f, 0.5f);
            // Completion waits until the hop has ended, because the agent is held at the link
            // while the routine moves the body.
            agent->completeOffMeshLink();
        } else if (method == OffMeshLinkMoveMethod::NormalSpeed) {
            co_await NormalSpeed(*agent);
            agent->completeOffMeshLink();
        } else {
            agent->completeOffMeshLink();
        }
        co_await engine::nextFrame();
    }
}

engine::Routine AgentLinkMover::NormalSpeed(engine::NavMeshAgent& agent) {
    engine::GameObject& body = gameObject();
    const engine::Vec3 end = agent.offMeshLinkEnd() + engine::Vec3::up() * agent.baseOffset;
    while (engine::distanceSquared(body.position(), end) >= 1e-10f) {
        body.setPosition(engine::moveTowards(body.position(), end, agent.params.speed * deltaTime()));
        co_await engine::nextFrame();
    }
}

engine::Routine AgentLinkMover::Parabola(engine::NavMeshAgent& agent, float height, float duration) {
    engine::GameObject& body = gameObject();
    const engine::Vec3 start = body.position();
    const engine::Vec3 end = agent.offMeshLinkEnd() + engine::Vec3::up() * agent.baseOffset;
    float t = 0;
    while (t < 1) {
        float yOffset = height * 4 * (t - t * t);
        body.setPosition(engine::lerp(start, end, t) + engine::Vec3::up() * yOffset);
        t += deltaTime() / duration;
        co_await engine::nextFrame();
    }
}
