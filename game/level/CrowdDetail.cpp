#include "game/level/CrowdDetail.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/nav/NavComponents.h"
#include "game/horde/zombie.h"
#include "game/state/SceneNames.h"

namespace game {

namespace {

constexpr int kRefreshFrames = 10;
constexpr float kCameraFar = 45;
constexpr float kHordeFar = 25;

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

    void mark(const std::vector<engine::GameObject*>& list, engine::Vec3 look, bool horde) {
        for (engine::GameObject* u : list) {
            auto* agent = u->getComponent<engine::NavMeshAgent>();
            if (!agent) continue;
            const engine::Vec3 p = u->position();
            bool far = on && groundDistanceSqr(p, look) > kCameraFar * kCameraFar;
            const engine::GameObject* own = nullptr;
            if (far && horde)
                if (auto* z = u->getComponent<zombie>()) own = z->target.get();
            for (size_t i = 0; far && i < leaders.size(); ++i)
                if (leaders[i] != own && groundDistanceSqr(p, leaderAt[i]) <= kHordeFar * kHordeFar) far = false;
            agent->setDetail(far ? engine::nav::Detail::Far : engine::nav::Detail::Near);
        }
    }
};

void enableCrowdDetail(engine::Engine& engine) {
    CrowdDetail& d = engine.service<CrowdDetail>();
    engine.addSystem(engine::Stage::Animation, [&d, &engine] { d.refresh(engine); });
}

void setCrowdDetail(engine::Engine& engine, bool on) { engine.service<CrowdDetail>().on = on; }

}  // namespace game
