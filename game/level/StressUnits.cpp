#include "game/level/StressUnits.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/nav/NavComponents.h"
#include "game/horde/zombie.h"
#include "game/rivals/enemy.h"
#include "game/state/SceneNames.h"

namespace game {

int addStressUnits(engine::Engine& engine, int n) {
    std::vector<enemy*> leaders;
    for (const auto& o : engine.objects())
        if (auto* e = o->getComponent<enemy>(); e && o->activeInHierarchy()) leaders.push_back(e);
    engine::Template civilian = engine.resources().load("civilian0");
    engine::nav::NavWorld& world = engine.service<engine::NavSystem>().world();
    if (leaders.empty() || !civilian || !world.isBuilt()) return 0;
    int placed = 0;
    for (int i = 0; i < n; ++i) {
        // The city spans about 200 m. On the streets, not a roof: from a roof no leader is
        // reachable, and its units would ask for a path they cannot have every step.
        float x = engine::random::range(-100.0f, 100.0f), z = engine::random::range(-100.0f, 100.0f);
        engine::Vec3 at = world.closestPointOnMainIsland({x, 0, z});
        if (i % 2 == 0) {
            placed += engine.instantiate(civilian, at, {}) != nullptr;
            continue;
        }
        enemy& leader = *leaders[static_cast<size_t>(i / 2) % leaders.size()];
        if (leader.zombieObj.empty()) continue;
        const engine::Template& t = leader.zombieObj[static_cast<size_t>(i / 2) % leader.zombieObj.size()];
        engine::GameObject* o = engine.instantiate(t, at, {});
        zombie* u = o ? o->getComponent<zombie>() : nullptr;
        if (!u) continue;
        u->target = leader.gameObject().ref();
        if (u->body) u->body->setMainTexture(leader.zombieColor);
        u->zombieObj = leader.zombieObj;
        u->level = leader.level;
        leader.zombieAdd();
        ++placed;
    }
    return placed;
}

void enableStressUnits(engine::Engine& engine, int n) {
    if (n <= 0) return;
    auto due = std::make_shared<bool>(false);
    // Loading another scene writes false, so a batch still pending is dropped.
    engine.addSceneLoadedListener([due](const std::string& scene) { *due = scene == scenes::game; });
    engine.addSystem(engine::Stage::Animation, [due, n, &engine] {
        if (!*due) return;
        *due = false;
        addStressUnits(engine, n);
    });
}

}  // namespace game
