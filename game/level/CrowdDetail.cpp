#include "game/level/CrowdDetail.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Workers.h"
#include "engine/nav/NavComponents.h"
#include "game/horde/zombie.h"
#include "game/state/SceneNames.h"

namespace game {

namespace {

constexpr int kRefreshFrames = 10;
constexpr float kCameraFar = 45;
constexpr float kHordeFar = 25;
constexpr int kMarkGrain = 256;

float groundDistanceSqr(engine::Vec3 a, engine::Vec3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Where the camera's view meets the ground (its own spot when it looks up).
engine::Vec3 lookPoint(const engine::GameObject& camera) {
    engine::Vec3 p = camera.position(), f = camera.forward();
    if (f.y < -0.05f) return p + f * (-p.y / f.y);
    return p;
}

}  // namespace

struct CrowdDetail {
    bool on = true;
    std::vector<engine::GameObject*> units;
    std::vector<const engine::GameObject*> leaders;
    std::vector<engine::Vec3> leaderAt;
    // Per unit of the list being marked, kept between refreshes.
    std::vector<engine::NavMeshAgent*> agents;
    std::vector<std::uint8_t> far;

    void refresh(engine::Engine& engine) {
        if (engine.time().frameCount % kRefreshFrames != 0) return;
        engine::GameObject* camera = engine.findFirstWithTag(tags::MainCamera);
        const engine::Vec3 look = camera ? lookPoint(*camera) : engine::Vec3{};
        leaders.clear();
        leaderAt.clear();
        engine.findWithTag(tags::zombie, units);
        for (engine::GameObject* u : units)
            if (auto* z = u->getComponent<zombie>(); z && z->target) {
                const engine::GameObject* l = z->target.get();
                if (leaders.empty() || leaders.back() != l)  // units of a horde mostly come together
                    if (std::find(leaders.begin(), leaders.end(), l) == leaders.end()) {
                        leaders.push_back(l);
                        leaderAt.push_back(l->position());
                    }
            }
        mark(units, look, true);
        engine.findWithTag(tags::people, units);
        mark(units, look, false);
    }

    // Each unit's choice reads only that unit, so the choices of units on no parent are
    // made on the workers (a child's position may fill its parent's cached matrix: those
    // go after, here); handing them to the crowd, which counts its far agents, stays in order.
    void mark(const std::vector<engine::GameObject*>& list, engine::Vec3 look, bool horde) {
        agents.resize(list.size());
        far.resize(list.size());
        auto decide = [&](size_t i) {
            engine::GameObject* u = list[i];
            agents[i] = u->getComponent<engine::NavMeshAgent>();
            if (!agents[i]) return;
            const engine::Vec3 p = u->position();
            bool isFar = on && groundDistanceSqr(p, look) > kCameraFar * kCameraFar;
            const engine::GameObject* own = nullptr;
            if (isFar && horde)
                if (auto* z = u->getComponent<zombie>()) own = z->target.get();
            for (size_t l = 0; isFar && l < leaders.size(); ++l)
                if (leaders[l] != own && groundDistanceSqr(p, leaderAt[l]) <= kHordeFar * kHordeFar) isFar = false;
            far[i] = isFar;
        };
        engine::parallelFor(static_cast<int>(list.size()), kMarkGrain, [&](int b, int e, int) {
            for (int k = b; k < e; ++k)
                if (!list[static_cast<size_t>(k)]->parent()) decide(static_cast<size_t>(k));
        });
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->parent()) decide(i);
        for (size_t i = 0; i < list.size(); ++i)
            if (agents[i]) agents[i]->setDetail(far[i] ? engine::nav::Detail::Far : engine::nav::Detail::Near);
    }
};

void enableCrowdDetail(engine::Engine& engine) {
    CrowdDetail& d = engine.service<CrowdDetail>();
    engine.addSystem(engine::Stage::Animation, [&d, &engine] { d.refresh(engine); });
}

void setCrowdDetail(engine::Engine& engine, bool on) { engine.service<CrowdDetail>().on = on; }

}  // namespace game
