#include "game/civilians/people.h"

#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/NearestIndex.h"
#include "engine/nav/NavComponents.h"
#include "game/horde/ControllerHalvex.h"
#include "game/state/SceneNames.h"

void people::describe(engine::Fields& f) {
    f.field("afraidDist", &people::afraidDist, {0, 1000});
    f.field("runDist", &people::runDist, {-1000, 1000});
    f.field("ani", &people::ani);
    f.field("turnCD", &people::turnCD, {0.05, 3600});
}

void people::resetPose() {
    if (!ani) return;
    ani->setInteger(anim::afraid, 0);
    ani->setTrigger(anim::run);
}

void people::setDestination(engine::Vec3 p) {
    if (auto* c = gameObject().getComponent<ControllerHalvex>()) c->SetDestination(p);
}

void people::start() {
    resetPose();
    enemyWalkPoint.clear();
    for (engine::GameObject* p : findWithTag(tags::enemyWalkPoint)) enemyWalkPoint.push_back(p->ref());
    if (!enemyWalkPoint.empty())
        targetWalk = enemyWalkPoint[static_cast<size_t>(engine::random::range(0, static_cast<int>(enemyWalkPoint.size())))];
    timeTemp_turn = clock() + turnCD + engine::random::range(-turnCD / 2, turnCD / 2);
}

void people::fixedUpdate() {
    const float now = clock();
    engine::GameObject& self = gameObject();
    if (target) {
        if (now <= timeTempNav) return;
        if (engine::distance(self.position(), target->position()) < 1.0f && ani)
            ani->setInteger(anim::afraid, engine::random::range(1, 4));
        timeTempNav = now + 0.5f;
        return;
    }
    engine::GameObject* z = FindClosestEnemy();
    zombie = z ? z->ref() : engine::Ref<engine::GameObject>();
    if (!zombie) return;
    if (engine::distance(zombie->position(), self.position()) < afraidDist) {
        self.setRotation(engine::Quat::lookRotation(zombie->position() - self.position(), engine::Vec3::up()));
        engine::Template t = self.engine().resources().load(resources::peoplePoint);
        if (engine::GameObject* point = t ? instantiate(t, self.position(), self.rotation()) : nullptr) {
            const float d = engine::random::range(runDist - 3, runDist + 3);
            point->translate(-point->forward() * d);
            // Straight away from the zombie may be inside a building: run to the nearest
            // place on the streets there instead, and cower on arriving.
            const engine::nav::NavWorld& nav = self.engine().service<engine::NavSystem>().world();
            if (nav.isBuilt()) point->setPosition(nav.closestPoint(point->position()));
            target = point->ref();
            resetPose();
            setDestination(point->position());
        }
        timeTempNav = now + 0.5f;
        zombie = nullptr;
        return;
    }
    if (now > timeTemp_turn) {
        resetPose();
        if (!enemyWalkPoint.empty())
            targetWalk =
                enemyWalkPoint[static_cast<size_t>(engine::random::range(0, static_cast<int>(enemyWalkPoint.size())))];
        timeTemp_turn = now + turnCD + engine::random::range(-turnCD / 2, turnCD / 2);
    }
    if (targetWalk) setDestination(targetWalk->position());
}

engine::GameObject* people::FindClosestEnemy() {
    engine::NearestQuery q;
    q.point = gameObject().position();
    if (engine::GameObject* found = engine::findNearest(gameObject().engine(), tags::zombie, q)) closest = found->ref();
    return closest.get();  // never cleared: with no zombie, the one found before
}

bool people::cowering() const {
    return target && engine::distance(gameObject().position(), target->position()) < 1.0f;
}
