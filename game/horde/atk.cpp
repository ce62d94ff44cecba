#include "game/horde/atk.h"

#include <algorithm>

#include "engine/core/NearestIndex.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "game/horde/bullet.h"
#include "game/horde/zombie.h"
#include "game/level/LevelStats.h"
#include "game/state/SceneNames.h"

namespace {
// Each unit's zombie component by its object's slot, so that searches over the horde
// reach a candidate's state with one look-up instead of a walk over its components.
// An entry holds only while its slot's generation does (the object is alive), and
// only units found to have the component are kept: components are never taken away.
class ZombieLookup {
public:
    // Compares the generation as well as the index, so an entry left by a dead object fails the
    // match when its slot is used again and is then overwritten.
    zombie* of(engine::GameObject& o) {
        const engine::ObjectSlots::Id id = o.id();
        if (id.index < bySlot_.size() && bySlot_[id.index].generation == id.generation) return bySlot_[id.index].unit;
        zombie* z = o.getComponent<zombie>();
        if (z) {
            // Slots skipped by the growth get generation 0 and match nothing: index 7 on an empty
            // table makes eight entries, of which only the last is filled.
            if (id.index >= bySlot_.size()) bySlot_.resize(id.index + 1);
            bySlot_[id.index] = {id.generation, z};
        }
        return z;
    }

private:
    struct Entry {
        std::uint32_t generation = 0;  // 0 never names a live object
        zombie* unit = nullptr;
    };
    std::vector<Entry> bySlot_;
};
}  // namespace

void atk::describe(engine::Fields& f) {
    f.field("atkObj", &atk::atkObj);
    f.field("atkDistLong", &atk::atkDistLong, {0, 1000});
    f.field("atkCdlong", &atk::atkCdlong, {0.05, 3600});
    f.field("kuangbaoCD", &atk::kuangbaoCD, {0, 3600});
    f.field("atkDistCircle", &atk::atkDistCircle, {0, 1000});
    f.field("atkCD", &atk::atkCD, {0.05, 3600});
}

void atk::hitEffect(engine::GameObject& victim) {
    if (engine::Template fx = gameObject().engine().resources().load(resources::corpseHit))
        instantiate(fx, victim.position());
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
                    if (engine::GameObject* fx = instantiate(atkObj, self.position())) {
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
                    if (engine::GameObject* fx = instantiate(atkObj, self.position())) fx->setParent(&self, true);
                if (auto* z = self.getComponent<zombie>()) z->recoverSkill();
            }
            hitEffect(*targetAtk);
            if (victim) victim->zombieHit(atkCount, target.get());
            break;
        case 4: {
            const engine::Vec3 here = self.position();
            // Those in reach, in creation order, as a scan over the tag would take them.
            self.engine().service<engine::NearestIndex>().within(tags::zombie, here, atkDistCircle, found_);
            ZombieLookup& units = self.engine().service<ZombieLookup>();
            for (engine::GameObject* o : found_) {
                if (o == &self) continue;
                zombie* z = units.of(*o);
                if (!z || !z->target || z->target == target) continue;
                hitEffect(*o);
                z->zombieHit(atkCount, target.get());
            }
            if (atkObj) instantiate(atkObj, here);
            break;
        }
        default:
            break;
    }
}

void atk::contact(engine::GameObject& foe) {
    if (zombieNum == 1) {
        atkShow(&foe);  // at range only: nothing to repeat
        return;
    }
    atkShow(&foe);
    ++gameObject().engine().service<LevelStats>().contactHits;
    nextHit_ = clock() + atkCD;
    for (auto& slot : touching_)
        if (slot.get() == &foe) return;
    // A free slot, else the one the next repeat would try last.
    for (auto& slot : touching_)
        if (!slot) {
            slot = foe.ref();
            return;
        }
    touching_[(nextSlot_ + touching_.size() - 1) % touching_.size()] = foe.ref();
}

// The first foe, in turn from the last one hit, that still touches and can be hurt;
// those that left, fell or joined the horde are let go.
bool atk::repeatHit() {
    engine::GameObject& self = gameObject();
    const engine::Collider* mine = self.getComponent<engine::Collider>();
    bool any = false;
    for (size_t k = 0; k < touching_.size(); ++k) {
        const size_t i = (nextSlot_ + k) % touching_.size();
        engine::GameObject* foe = touching_[i].get();
        if (!foe) continue;
        const zombie* z = foe->getComponent<zombie>();
        const engine::Collider* theirs = foe->getComponent<engine::Collider>();
        if (!z || z->dieDO || z->recoverDO || !z->target || z->target == target || !mine || !theirs ||
            !mine->touching(*theirs)) {
            touching_[i].reset();
            continue;
        }
        any = true;
        if (zombie* own = self.getComponent<zombie>(); own && own->ani) own->ani->setTrigger(anim::atk);
        atkShow(foe);
        ++self.engine().service<LevelStats>().contactHits;
        nextSlot_ = (i + 1) % touching_.size();
        break;
    }
    return any;
}

engine::Routine atk::waitkuangbao() {
    co_await engine::seconds(kuangbaoCD);
    kuangbaoDO = false;
    gameObject().setLocalScale({1, 1, 1});
    if (kuangbaoFX) remove(*kuangbaoFX);
}

void atk::fixedUpdate() {
    if (unAtk) return;
    if (zombieNum != 1) {
        if (clock() >= nextHit_ && std::any_of(touching_.begin(), touching_.end(), [](const auto& r) { return bool(r); })) {
            repeatHit();
            nextHit_ = clock() + atkCD;
        }
        return;
    }
    if (clock() > timeTemp) {
        timeTemp = clock() + atkCdlong;
        engine::GameObject* found = FindClosestEnemy();
        if (found && engine::distance(found->position(), gameObject().position()) < atkDistLong && atkObj) {
            engine::GameObject* shot = instantiate(atkObj, gameObject().position(), gameObject().rotation());
            if (auto* b = shot ? shot->getComponent<bullet>() : nullptr) {
                b->targetAtk = found->ref();
                b->atkCount = atkCount;
                b->target = target;
            }
        }
    }
}

namespace {
struct EnemyFilter {
    const engine::GameObject* ownLeader;
    ZombieLookup* units;
};
}  // namespace

engine::GameObject* atk::FindClosestEnemy() {
    engine::NearestQuery q;
    q.point = gameObject().position();
    EnemyFilter filter{target.get(), &gameObject().engine().service<ZombieLookup>()};
    q.context = &filter;
    q.accept = [](engine::GameObject& o, const void* context) {
        const auto& f = *static_cast<const EnemyFilter*>(context);
        const zombie* z = f.units->of(o);
        return z && z->target.get() != f.ownLeader && !z->recoverDO && !z->dieDO;
    };
    if (engine::GameObject* f = engine::findNearest(gameObject().engine(), tags::zombie, q)) closest = f->ref();
    return closest.get();
}
