#include "game/horde/atk.h"

#include "engine/core/NearestIndex.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "game/horde/bullet.h"
#include "game/horde/zombie.h"
#include "game/state/SceneNames.h"

void atk::describe(engine::Fields& f) {
    f.field("zombieNum", &atk::zombieNum);
    f.field("atkObj", &atk::atkObj);
    f.field("atkDistLong", &atk::atkDistLong);
    f.field("atkCdlong", &atk::atkCdlong);
    f.field("kuangbaoCD", &atk::kuangbaoCD);
    f.field("atkDistCircle", &atk::atkDistCircle);
}

void atk::hitEffect(engine::GameObject& victim) {
    if (engine::Template fx = gameObject().engine().resources().load(resources::corpseHit))
        engine::instantiate(fx, victim.position());
}

void atk::atkShow(engine::GameObject* targetAtk) {
    if (!targetAtk) return;
    zombie* victim = targetAtk->getComponent<zombie>();
    engine::GameObject& self = gameObject();
    switch (zombieNum) {
        case 0:
            hitEffect(*targetAtk);
            if (victim) victim->zombieHit(atkCount, target.get());
            break;
        case 1:
            break;  // the shooter fights at range only
        case 2:
            if (!kuangbaoDO && engine::random::range(0, 100) <= 19) {
                kuangbaoDO = true;
                self.setLocalScale({1.5f, 1.5f, 1.5f});
                startRoutine(waitkuangbao());
                if (atkObj)
                    if (engine::GameObject* fx = engine::instantiate(atkObj, self.position())) {
                        fx->setParent(&self, true);
                        kuangbaoFX = fx->ref();
                    }
            }
            hitEffect(*targetAtk);
            if (victim) victim->zombieHit(kuangbaoDO ? atkCount * 1.5f : atkCount, target.get());
            break;
        case 3:
            if (engine::random::range(0, 100) <= 19) {
                if (atkObj)
                    if (engine::GameObject* fx = engine::instantiate(atkObj, self.position())) fx->setParent(&self, true);
                if (auto* z = self.getComponent<zombie>()) z->recoverSkill();
            }
            hitEffect(*targetAtk);
            if (victim) victim->zombieHit(atkCount, target.get());
            break;
        case 4: {
            engine::findWithTag(tags::zombie, found_);
            const engine::Vec3 here = self.position();
            for (engine::GameObject* o : found_) {
                if (o == &self) continue;
                zombie* z = o->getComponent<zombie>();
                if (!z || !z->target || z->target == target) continue;
                if (!(engine::distance(o->position(), here) < atkDistCircle)) continue;
                hitEffect(*o);
                z->zombieHit(atkCount, target.get());
            }
            if (atkObj) engine::instantiate(atkObj, here);
            break;
        }
        default:
            break;
    }
}

engine::Routine atk::waitkuangbao() {
    co_await engine::seconds(kuangbaoCD);
    kuangbaoDO = false;
    gameObject().setLocalScale({1, 1, 1});
    if (kuangbaoFX) engine::remove(*kuangbaoFX);
}

void atk::fixedUpdate() {
    if (zombieNum != 1 || unAtk) return;
    if (engine::clock() > timeTemp) {
        timeTemp = engine::clock() + atkCdlong;
        engine::GameObject* found = FindClosestEnemy();
        if (found && engine::distance(found->position(), gameObject().position()) < atkDistLong && atkObj) {
            engine::GameObject* shot = engine::instantiate(atkObj, gameObject().position(), gameObject().rotation());
            if (auto* b = shot ? shot->getComponent<bullet>() : nullptr) {
                b->targetAtk = found->ref();
                b->atkCount = atkCount;
                b->target = target;
            }
        }
    }
}

engine::GameObject* atk::FindClosestEnemy() {
    engine::NearestQuery q;
    q.point = gameObject().position();
    const engine::GameObject* own = target.get();
    q.accept = [own](engine::GameObject& o) {
        const zombie* z = o.getComponent<zombie>();
        return z && z->target.get() != own && !z->recoverDO && !z->dieDO;
    };
    if (engine::GameObject* f = engine::findNearest(tags::zombie, q)) closest = f->ref();
    return closest.get();
}
