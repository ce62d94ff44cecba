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
constexpr int kMarkGrain = 128;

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
    std::vector<const engine::GameObject*> owners;  // a zombie's leader, or null
    std::vector<std::uint8_t> far;

    void refresh(engine::Engine& engine) {
        if (engine.time().frameCount % kRefreshFrames != 0) return;
        engine::GameObject* camera = engine.findFirstWithTag(tags::MainCamera);
        const engine::Vec3 look = camera ? lookPoint(*camera) : engine::Vec3{};
        engine.findWithTag(tags::zombie, units);
        gather(units, true);
        // The hordes' leaders in the order their units come, each once.
        leaders.clear();
        leaderAt.clear();
        for (const engine::GameObject* l : owners)
            if (l && (leaders.empty() || leaders.back() != l))  // units of a horde mostly come together
                if (std::find(leaders.begin(), leaders.end(), l) == leaders.end()) {
                    leaders.push_back(l);
                    leaderAt.push_back(l->position());
                }
        mark(units, look, true);
        engine.findWithTag(tags::people, units);
        gather(units, false);
        mark(units, look, false);
    }

    // Each unit's agent and leader, read on the workers: the lookups wait on memory.
    void gather(const std::vector<engine::GameObject*>& list, bool horde) {
        agents.resize(list.size());
        owners.resize(list.size());
        engine::parallelFor(static_cast<int>(list.size()), kMarkGrain, [&](int b, int e, int) {
            for (int k = b; k < e; ++k) {
                const size_t i = static_cast<size_t>(k);
                agents[i] = list[i]->getComponent<engine::NavMeshAgent>();
                const zombie* z = horde ? list[i]->getComponent<zombie>() : nullptr;
                owners[i] = z ? z->target.get() : nullptr;
            }
        });
    }

    // Each unit's choice reads only that unit, so the choices of units on no parent are
    // made on the workers (a child's position may fill its parent's cached matrix: those
    // go after, here); handing them to the crowd, which counts its far agents, stays in order.
    void mark(const std::vector<engine::GameObject*>& list, engine::Vec3 look, bool horde) {
        far.resize(list.size());
        auto decide = [&](size_t i) {
            if (!agents[i]) return;
            const engine::Vec3 p = list[i]->position();
            bool isFar = on && groundDistanceSqr(p, look) > kCameraFar * kCameraFar;
            const engine::GameObject* own = horde ? owners[i] : nullptr;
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
