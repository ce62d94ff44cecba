#include "game/level/AutoPlayer.h"

#include <limits>

#include "engine/core/Random.h"
#include "engine/nav/NavComponents.h"
#include "engine/ui/VirtualJoystick.h"
#include "game/horde/player.h"
#include "game/horde/zombie.h"
#include "game/rivals/enemy.h"
#include "game/state/SceneNames.h"

void AutoPlayer::describe(engine::Fields& f) {
    f.field("decideEvery", &AutoPlayer::decideEvery);
    f.field("dangerRadius", &AutoPlayer::dangerRadius);
    f.field("huntRadius", &AutoPlayer::huntRadius);
}

void AutoPlayer::start() {
    if (auto* p = gameObject().getComponent<player>()) stick_ = p->moveStick;
    lastPos_ = gameObject().position();
}

engine::Vec3 AutoPlayer::nearestOf(std::vector<engine::GameObject*>& list, bool (*accept)(engine::GameObject&),
                                   bool& found) {
    const engine::Vec3 here = gameObject().position();
    float best = std::numeric_limits<float>::infinity();
    engine::Vec3 at{};
    found = false;
    for (engine::GameObject* o : list) {
        if (accept && !accept(*o)) continue;
        float d = engine::distanceSquared(o->position(), here);
        if (d < best) {
            best = d;
            at = o->position();
            found = true;
        }
    }
    return at;
}

void AutoPlayer::decide() {
    engine::GameObject& self = gameObject();
    const engine::Vec3 here = self.position();
    auto* me = self.getComponent<player>();
    const int mine = me ? me->zombieCountTemp : 0;

    // Rival hordes: flee the bigger, hunt the smaller; after a while of gathering, an
    // even match is worth the fight too, or the level never ends.
    const bool bold = engine::clock() > 90 && mine >= 8;
    engine::Vec3 away{};
    bool danger = false, prey = false;
    float preyDist = huntRadius;
    engine::Vec3 preyAt{};
    for (const auto& o : self.engine().objects()) {
        auto* e = o->getComponent<enemy>();
        if (!e || o->removalPending() || e->zombieCountTemp <= 0) continue;
        engine::Vec3 d = here - o->position();
        float dist = d.length();
        if (e->zombieCountTemp >= mine && dist < dangerRadius) {
            danger = true;
            away += d.normalized() * (dangerRadius - dist);
        } else if ((e->zombieCountTemp < mine || (bold && e->zombieCountTemp * 9 <= mine * 10)) &&
                   (dist < preyDist || !prey)) {
            // Any smaller horde is prey, the nearest first; a far one is worth crossing the city for.
            prey = true;
            preyDist = dist;
            preyAt = o->position();
        }
    }
    bool found = false;
    // While the horde is small, a civilian a few steps away is a bite on the way to anything else.
    engine::Vec3 close{};
    if (!danger && mine < 8) {
        engine::findWithTag(tags::people, scratch_);
        close = nearestOf(scratch_, nullptr, found);
        found = found && engine::distance(close, here) < 12;
    }
    if (danger) {
        intent_ = "flee";
        goal_ = here + away.normalized() * 12;
    } else if (found) {
        intent_ = "gather";
        goal_ = close;
    } else if (prey) {
        intent_ = "hunt";
        goal_ = preyAt;
    } else {
        engine::findWithTag(tags::zombie, scratch_);
        engine::Vec3 downed = nearestOf(
            scratch_, [](engine::GameObject& o) {
                auto* z = o.getComponent<zombie>();
                return z && z->recoverDO;
            },
            found);
        if (found && engine::distance(downed, here) < 30) {
            intent_ = "recruit";
            goal_ = downed;
        } else {
            engine::findWithTag(tags::people, scratch_);
            engine::Vec3 person = nearestOf(scratch_, nullptr, found);
            if (found) {
                intent_ = "gather";
                goal_ = person;
            } else {
                engine::findWithTag(tags::enemyWalkPoint, scratch_);
                if (!scratch_.empty() && (!hasGoal_ || engine::distance(goal_, here) < 3)) {
                    intent_ = "wander";
                    goal_ = scratch_[static_cast<size_t>(engine::random::range(0, static_cast<int>(scratch_.size())))]->position();
                }
            }
        }
    }
    // A horde that trails far behind fights piecemeal: let it catch up.
    engine::findWithTag(tags::zombie, scratch_);
    float lag = 0;
    int own = 0;
    for (engine::GameObject* o : scratch_) {
        auto* z = o->getComponent<zombie>();
        if (!z || z->target.get() != &self) continue;
        lag += engine::distance(o->position(), here);
        ++own;
    }
    lag = own ? lag / static_cast<float>(own) : 0;
    pace_ = danger ? 1.0f : lag > 6 ? 0.45f : lag > 4 ? 0.75f : 1.0f;
    hasGoal_ = true;
    auto& nav = self.engine().service<engine::NavSystem>();
    corner_ = 0;
    if (nav.world().isBuilt()) nav.world().findPath(here, goal_, path_);
    else path_.assign({here, goal_});
}

void AutoPlayer::update() {
    if (!stick_) return;
    const float now = engine::clock();
    engine::GameObject& self = gameObject();
    if (now >= nextDecision_) {
        nextDecision_ = now + decideEvery;
        decide();
    }
    const engine::Vec3 here = self.position();
    // Walk the path corner by corner; skip those already reached.
    while (corner_ < path_.size()) {
        engine::Vec3 d = path_[corner_] - here;
        if (d.x * d.x + d.z * d.z > 0.8f * 0.8f) break;
        ++corner_;
    }
    engine::Vec3 aim = corner_ < path_.size() ? path_[corner_] : goal_;
    engine::Vec3 d = aim - here;
    d.y = 0;
    // Stuck against a wall for a while: a random sidestep frees it.
    const float dt = engine::deltaTime();
    if (engine::distance(here, lastPos_) < 0.2f * dt) stuckFor_ += dt;
    else stuckFor_ = 0;
    lastPos_ = here;
    if (stuckFor_ > 0.6f) {
        d = engine::Vec3{engine::random::range(-1.0f, 1.0f), 0, engine::random::range(-1.0f, 1.0f)};
        stuckFor_ = 0;
        nextDecision_ = now + 0.4f;
    }
    if (d.lengthSquared() < 0.01f) {
        stick_->setExternalStick(engine::Vec2{0, 0});
        return;
    }
    // Screen up is the camera's forward on the ground, turned by the stick's camera yaw.
    engine::Vec3 n = engine::Quat::axisAngle(engine::Vec3::up(), -stick_->cameraYaw() * 3.14159265f / 180) * d.normalized();
    stick_->setExternalStick(engine::Vec2{n.x, n.z} * pace_);
}

namespace game {
void enableAutoplay(engine::Engine& engine) {
    engine.addSceneLoadedListener([&engine](const std::string&) {
        if (engine::GameObject* leader = engine.findByPath(std::string("/") + std::string(names::playerTarget)))
            if (!leader->getComponent<AutoPlayer>()) leader->addComponent<AutoPlayer>();
    });
}
}  // namespace game
