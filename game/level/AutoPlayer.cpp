#include "game/level/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/core/Random.h"
#include "engine/nav/NavComponents.h"
#include "engine/ui/VirtualJoystick.h"
#include "engine/ui/Widgets.h"
#include "game/horde/player.h"
#include "game/horde/zombie.h"
#include "game/level/gameManage.h"
#include "game/rivals/RivalLeaders.h"
#include "game/rivals/enemy.h"
#include "game/state/SceneNames.h"
#include "engine/math/Portable.h"

void AutoPlayer::describe(engine::Fields& f) {
    f.field("decideEvery", &AutoPlayer::decideEvery, {0.01, 60});
    f.field("dangerRadius", &AutoPlayer::dangerRadius, {0, 1000});
    f.field("dangerExit", &AutoPlayer::dangerExit, {1, 10});
    f.field("holdFor", &AutoPlayer::holdFor, {0, 600});
    f.field("huntRadius", &AutoPlayer::huntRadius, {0, 1000});
    f.field("sightRadius", &AutoPlayer::sightRadius, {0, 1000});
    f.field("followsArrows", &AutoPlayer::followsArrows);
    f.field("boldAfter", &AutoPlayer::boldAfter, {0, 3600});
    f.field("boldSize", &AutoPlayer::boldSize, {0, 10000});
    f.field("boldPower", &AutoPlayer::boldPower, {0, 100});
    f.field("riskFrom", &AutoPlayer::riskFrom, {0, 3600});
    f.field("riskFull", &AutoPlayer::riskFull, {0, 3600});
    f.field("riskPower", &AutoPlayer::riskPower, {0, 100});
    f.field("stragglerGap", &AutoPlayer::stragglerGap, {0, 1000});
    f.field("healBelow", &AutoPlayer::healBelow, {0, 1});
    f.field("healInFight", &AutoPlayer::healInFight, {0, 1});
}

void AutoPlayer::start() {
    if (auto* p = gameObject().getComponent<player>()) stick_ = p->moveStick;
    lastPos_ = gameObject().position();
    engine::Engine& e = gameObject().engine();
    if (engine::GameObject* o = e.find("BtnRecover")) healButton_ = o->getComponent<engine::ui::Button>();
    if (engine::GameObject* o = e.find("BtnAddZombie")) addButton_ = o->getComponent<engine::ui::Button>();
    if (engine::GameObject* o = findFirstWithTag(tags::gameManage)) manage_ = o->getComponent<gameManage>();
}

void AutoPlayer::useSkills(bool fighting) {
    // Through the buttons themselves, so the cool-downs and their locks run as for a player.
    if (!manage_) return;
    if (manage_->btnAddZombieDO && addButton_ && addButton_->gameObject().activeInHierarchy()) addButton_->click();
    if (!manage_->btnRecoverDO || !healButton_ || !healButton_->gameObject().activeInHierarchy()) return;
    float life = 0, full = 0;
    findWithTag(tags::zombie, scratch_);
    for (engine::GameObject* o : scratch_) {
        auto* z = o->getComponent<zombie>();
        if (!z || !z->isPlayer || z->recoverDO || z->dieDO) continue;
        life += std::max(z->hpTemp, 0.0f);
        full += z->HP_player;
    }
    if (full > 0 && life < full * (fighting ? healInFight : healBelow)) healButton_->click();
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

void AutoPlayer::choose(const char* intent, engine::Vec3 goal) {
    const bool wasFlee = std::string_view(intent_) == "flee";
    const bool isFlee = std::string_view(intent) == "flee";
    if (wasFlee != isFlee && (wasFlee || std::string_view(intent_) == "hunt" || std::string_view(intent) == "hunt"))
        ++switches_;
    if (std::string_view(intent) != intent_) chosenAt_ = clock();
    intent_ = intent;
    goal_ = goal;
    fleeing_ = isFlee;
}

bool AutoPlayer::planFlee(const std::vector<Threat>& threats, engine::Vec3& goal) {
    // Candidates: the civilians around (a flight that also feeds the horde) and
    // points all round at a run's length. Each is scored by how far it lies from
    // the nearest threat; none may lie toward a threat.
    const engine::Vec3 here = gameObject().position();
    float best = -std::numeric_limits<float>::infinity();
    bool found = false;
    auto consider = [&](engine::Vec3 c, float bonus) {
        engine::Vec3 dir = c - here;
        dir.y = 0;
        const float len = dir.length();
        if (len < 1) return;
        dir = dir * (1 / len);
        float safety = std::numeric_limits<float>::infinity();
        for (const Threat& t : threats) {
            engine::Vec3 to = t.at - here;
            to.y = 0;
            if (to.lengthSquared() > 0.01f && dir.x * to.x + dir.z * to.z > 0.3f * to.length()) return;
            safety = std::min(safety, engine::distance(c, t.at));
        }
        const float score = safety - 0.3f * len + bonus;
        if (score > best) {
            best = score;
            goal = c;
            found = true;
        }
    };
    for (engine::GameObject* p : people_)
        if (engine::distanceSquared(p->position(), here) < 40.0f * 40.0f) consider(p->position(), 6);
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 4;
        consider(here + engine::Vec3{engine::portable::cos(a), 0, engine::portable::sin(a)} * 14, 0);
    }
    return found;
}

bool AutoPlayer::findStraggler(int mine, engine::Vec3& at) {
    // A zombie of a bigger horde that has fallen far behind its leader can be
    // taken on its own without meeting the rest.
    if (mine < 3) return false;
    const engine::Vec3 here = gameObject().position();
    float best = 20.0f * 20.0f;
    bool found = false;
    findWithTag(tags::zombie, scratch_);
    for (engine::GameObject* o : scratch_) {
        auto* z = o->getComponent<zombie>();
        engine::GameObject* leader = z ? z->target.get() : nullptr;
        if (!leader || leader == &gameObject() || z->recoverDO) continue;
        auto* e = leader->getComponent<enemy>();
        if (!e || e->zombieCountTemp < mine) continue;
        if (engine::distance(leader->position(), here) < dangerRadius * dangerExit) continue;
        if (engine::distance(o->position(), leader->position()) < stragglerGap) continue;
        const float d = engine::distanceSquared(o->position(), here);
        if (d < best) {
            best = d;
            at = o->position();
            found = true;
        }
    }
    return found;
}

bool AutoPlayer::nearestPerson(engine::Vec3& at) {
    bool found = false;
    at = nearestOf(people_, nullptr, found);
    return found;
}

bool AutoPlayer::findCivilians(engine::Vec3& at) {
    // Go where civilians stand together: a group feeds the horde faster than a
    // lone runner, and those that flee run into the rest of the horde.
    const engine::Vec3 here = gameObject().position();
    float best = -1;
    bool found = false;
    for (engine::GameObject* p : people_) {
        const float d = engine::distance(p->position(), here);
        if (d > 35) continue;
        int near = 0;
        for (engine::GameObject* q : people_)
            if (q != p && engine::distanceSquared(q->position(), p->position()) < 6.0f * 6.0f) ++near;
        const float score = static_cast<float>(near + 1) / (d + 8);
        if (score > best) {
            best = score;
            at = p->position();
            found = true;
        }
    }
    if (!found) at = nearestOf(people_, nullptr, found);
    return found;
}

void AutoPlayer::weighHordes() {
    powers_.clear();
    findWithTag(tags::zombie, scratch_);
    for (engine::GameObject* o : scratch_) {
        auto* z = o->getComponent<zombie>();
        const engine::GameObject* leader = z ? z->target.get() : nullptr;
        if (!leader || z->recoverDO || o->removalPending()) continue;
        auto it = std::find_if(powers_.begin(), powers_.end(), [leader](const Power& p) { return p.leader == leader; });
        if (it == powers_.end()) it = powers_.insert(powers_.end(), Power{leader, 0, 0});
        it->life += std::max(z->hpTemp, 0.0f);
        it->bite += z->atkCountTemp;
    }
}

float AutoPlayer::powerOf(const engine::GameObject* leader) const {
    for (const Power& p : powers_)
        if (p.leader == leader) return p.life * p.bite;
    return 0;
}

float AutoPlayer::nerve() const {
    // The power ratio the bot takes on: even matches once bold, then, the longer the
    // level drags on, fights it may well lose, as an impatient player does.
    const float t = clock();
    if (t <= riskFrom || riskFull <= riskFrom) return boldPower;
    const float k = std::min((t - riskFrom) / (riskFull - riskFrom), 1.0f);
    return boldPower + (std::max(riskPower, boldPower) - boldPower) * k;
}

void AutoPlayer::decide() {
    engine::GameObject& self = gameObject();
    const engine::Vec3 here = self.position();
    auto* me = self.getComponent<player>();
    const int mine = me ? me->zombieCountTemp : 0;

    // Rival hordes: flee the bigger, hunt the smaller; after a while of gathering, an
    // even match is worth the fight too, or the level never ends. A horde is either
    // a threat or prey, never both, so the two choices cannot alternate.
    const bool bold = clock() > boldAfter && mine >= boldSize;
    const float nerve = this->nerve();
    weighHordes();
    const float myPower = powerOf(&self);
    const float reach = fleeing_ ? dangerRadius * dangerExit : dangerRadius;
    threats_.clear();
    float nearestThreat = std::numeric_limits<float>::infinity();
    bool prey = false;
    float preyDist = huntRadius;
    engine::Vec3 preyAt{};
    float arrowDist = std::numeric_limits<float>::infinity();
    engine::Vec3 arrowAt{};
    for (enemy* e : self.engine().service<RivalLeaders>().all()) {
        engine::GameObject* o = &e->gameObject();
        if (o->removalPending() || e->zombieCountTemp <= 0) continue;
        const float dist = engine::distance(here, o->position());
        if (dist > sightRadius) {
            // All an arrow tells is the way and the count.
            if (followsArrows && e->zombieCountTemp * 10 <= mine * 9 && dist < arrowDist) {
                arrowDist = dist;
                arrowAt = o->position();
            }
            continue;
        }
        // Power grows with the square of a horde's size: an even match within 10 % in
        // size is within 23 % in power. A horde with no standing zombie to weigh is
        // judged by its count.
        const float theirs = powerOf(o);
        const bool weaker = myPower > 0 && theirs > 0
                                ? theirs < myPower || (bold && theirs <= nerve * myPower)
                                : e->zombieCountTemp < mine || (bold && e->zombieCountTemp * 9 <= mine * 10);
        if (!weaker) {
            if (dist < reach) {
                threats_.push_back({o->position(), dist});
                nearestThreat = std::min(nearestThreat, dist);
            }
        } else if (dist < preyDist || !prey) {
            // Any smaller horde is prey, the nearest first; a far one is worth crossing the city for.
            prey = true;
            preyDist = dist;
            preyAt = o->position();
        }
    }
    useSkills(!threats_.empty() || (prey && preyDist < dangerRadius));
    findWithTag(tags::people, people_);
    const bool held = clock() - chosenAt_ < holdFor;
    engine::Vec3 goal{};
    bool found = false;
    if (!threats_.empty()) {
        // Another plan is only dropped early when the danger comes well inside its radius.
        const bool keep = !fleeing_ && held && hasGoal_ && nearestThreat > dangerRadius * 0.6f;
        if (!keep) {
            if (!planFlee(threats_, goal)) {
                engine::Vec3 away{};
                for (const Threat& t : threats_) away += (here - t.at).normalized() * (reach - t.dist);
                goal = here + away.normalized() * 12;
            }
            choose("flee", goal);
        }
    } else if (fleeing_ && held) {
        // Keep running a little past the edge of danger.
    } else if ((!held || std::string_view(intent_) == "gather") && mine < 8 && nearestPerson(goal) &&
               engine::distance(goal, here) < 12) {
        // While the horde is small, a civilian a few steps away is a bite on the way to anything else.
        choose("gather", goal);
    } else if (prey) {
        choose("hunt", preyAt);
    } else if (findStraggler(mine, goal)) {
        choose("pick off", goal);
    } else {
        findWithTag(tags::zombie, scratch_);
        engine::Vec3 downed = nearestOf(
            scratch_, [](engine::GameObject& o) {
                auto* z = o.getComponent<zombie>();
                return z && z->recoverDO;
            },
            found);
        if (found && engine::distance(downed, here) < 30) {
            choose("recruit", downed);
        } else if (arrowDist < std::numeric_limits<float>::infinity() && mine >= boldSize) {
            choose("follow arrow", arrowAt);
        } else if (findCivilians(goal)) {
            choose("gather", goal);
        } else {
            findWithTag(tags::enemyWalkPoint, scratch_);
            if (!scratch_.empty() && (!hasGoal_ || engine::distance(goal_, here) < 3 || intent_ != std::string_view("wander")))
                choose("wander", scratch_[static_cast<size_t>(engine::random::range(0, static_cast<int>(scratch_.size())))]->position());
        }
    }
    // A horde that trails far behind fights piecemeal: let it catch up.
    findWithTag(tags::zombie, scratch_);
    float lag = 0;
    int own = 0;
    for (engine::GameObject* o : scratch_) {
        auto* z = o->getComponent<zombie>();
        if (!z || z->target.get() != &self) continue;
        lag += engine::distance(o->position(), here);
        ++own;
    }
    lag = own ? lag / static_cast<float>(own) : 0;
    // The ring the horde stands on grows with it: the lag counts in rings.
    if (me && me->targetPoints) lag /= std::max(me->targetPoints->localScale().x, 1.0f);
    pace_ = fleeing_ ? 1.0f : lag > 6 ? 0.45f : lag > 4 ? 0.75f : 1.0f;
    hasGoal_ = true;
    auto& nav = self.engine().service<engine::NavSystem>();
    corner_ = 0;
    // The leader slides along the mesh and cannot hop a barrier as its zombies do: a path
    // over a link would hold it against the wall for the rest of the level.
    if (nav.world().isBuilt()) nav.world().findPath(here, goal_, path_, 32, false);
    else path_.assign({here, goal_});
}

void AutoPlayer::update() {
    if (!stick_) return;
    const float now = clock();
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
    const float dt = deltaTime();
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
