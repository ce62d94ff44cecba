#include "game/horde/zombie.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/store/ProgressStore.h"
#include "game/horde/ControllerHalvex.h"
#include "game/horde/atk.h"
#include "game/horde/player.h"
#include "game/horde/upgradeSteps.h"
#include "game/level/LevelStats.h"
#include "game/level/gameManage.h"
#include "game/rivals/enemy.h"
#include "game/presentation/HPshow.h"
#include "game/state/ProgressKeys.h"
#include "game/state/SceneNames.h"

void zombie::describe(engine::Fields& f) {
    f.field("zombieNum", &zombie::zombieNum, {0, 99});
    f.field("cpz", &zombie::cpz);
    f.field("ani", &zombie::ani);
    f.field("HP", &zombie::HP, {0, 1e6});
    f.field("atkCount", &zombie::atkCount, {0, 1e6});
    f.field("recoverDO", &zombie::recoverDO);
    f.field("body", &zombie::body);
    f.field("isPlayer", &zombie::isPlayer);
    f.field("level", &zombie::level, {0, 1000});
}

void zombie::start() {
    engine::ProgressStore& store = this->store();
    HP_player = upgradeSteps::upgraded(HP, store.getInt(keys::zombieLifeLevel(zombieNum)));
    atkCount_player = upgradeSteps::upgraded(atkCount, store.getInt(keys::zombieAtkLevel(zombieNum)));
    hpAndAtkCheck();
    collectTargetPoints();
    if (!targetPointS.empty())
        targetPoint = targetPointS[static_cast<size_t>(engine::random::range(0, static_cast<int>(targetPointS.size())))];
    timeTemp = clock() + static_cast<float>(engine::random::range(2, 6));
    pos = gameObject().position();
    hpShow = gameObject().getComponent<HPshow>();
    if (hpShow) {
        hpShow->isPlayer = isPlayer;
        hpShow->HP = hpTemp;
    }
    atkCheck();
}

// Sets life to full as well as choosing the attack value, so a caller that wants to keep the
// current life must save it first. A rival's unit gains a sixtieth of its base per level, rounded
// down: HP 100 at level 20 gives 133.
void zombie::hpAndAtkCheck() {
    if (isPlayer) {
        hpTemp = HP_player;
        atkCountTemp = atkCount_player;
    } else {
        const float lv = static_cast<float>(level);
        hpTemp = std::floor(HP + (HP * lv) / 60);
        atkCountTemp = std::floor(atkCount + (atkCount * lv) / 60);
    }
}

// atk works on its own copies, so this has to be called again whenever the leader or the attack
// value changes.
void zombie::atkCheck() {
    if (atk* a = gameObject().getComponent<atk>()) {
        a->zombieNum = zombieNum;
        a->target = target;
        a->atkCount = atkCountTemp;
    }
}

// The leader itself, then every active object below it, in hierarchy order.
void zombie::collectTargetPoints() {
    targetPointS.clear();
    if (!target) return;
    targetPointS.push_back(target);
    std::vector<engine::GameObject*> stack;
    auto pushChildren = [&stack](engine::GameObject* o) {
        const auto& kids = o->children();
        // Pushed in reverse so that the first child is popped first, which gives hierarchy order.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    };
    pushChildren(target.get());
    while (!stack.empty()) {
        engine::GameObject* o = stack.back();
        stack.pop_back();
        // Children are pushed only after this test, so an inactive object drops out with
        // everything below it.
        if (!o->activeInHierarchy()) continue;
        targetPointS.push_back(o->ref());
        pushChildren(o);
    }
}

void zombie::fixedUpdate() {
    if (dieDO || recoverDO) return;
    engine::Vec3 now = gameObject().position();
    const bool moved = engine::distanceSquared(now, pos) >= 1e-10f;
    if (ani) setRun(moved);
    if (moved) pos = now;
    if (clock() > timeTemp) {
        timeTemp = clock() + static_cast<float>(engine::random::range(3, 5));
        if (!targetPointS.empty())
            targetPoint =
                targetPointS[static_cast<size_t>(engine::random::range(0, static_cast<int>(targetPointS.size())))];
    }
    if (targetPoint && cpz) cpz->SetDestination(targetPoint->position());
}

// Callers must have checked ani. The quick path works while the animator still has the same graph;
// a new graph, or a failed write by index, goes through the name and renews the remembered values.
void zombie::setRun(bool on) {
    engine::anim::AnimGraphInstance* graph = ani->instance();
    if (graph && graph == runGraph_) {
        // The unknown value -1 equals neither 0 nor 1, so the flag is then written whatever is
        // asked for.
        if (runShown_ == static_cast<std::int8_t>(on)) return;
        if (graph->setBool(runIndex_, on)) {
            runShown_ = static_cast<std::int8_t>(on);
            return;
        }
    }
    ani->setBool(anim::run, on);  // warns once when the graph has no such flag
    runGraph_ = graph;
    runIndex_ = graph ? graph->parameterIndex(anim::run) : -1;
    runShown_ = runIndex_ >= 0 ? static_cast<std::int8_t>(on) : std::int8_t{-1};
}

// ---- contact, damage, death and recovery ------------------------------------------------

namespace {
// The texture field and the count operations of whichever leader a unit follows.
void leaderAdd(engine::GameObject& leader, zombie& unit) {
    if (auto* p = leader.getComponent<player>()) {
        if (unit.body) unit.body->setMainTexture(p->zombieColor);
        p->zombieAdd();
    } else if (auto* e = leader.getComponent<enemy>()) {
        if (unit.body) unit.body->setMainTexture(e->zombieColor);
        e->zombieAdd();
    }
}

void leaderDown(engine::GameObject& leader) {
    if (auto* p = leader.getComponent<player>()) p->zombieDown();
    else if (auto* e = leader.getComponent<enemy>()) e->zombieDown();
}

// The player's leader is recognised by its object name, so renaming that object would stop coins
// and the player's life formula for recruits. Null gives false.
bool isPlayersLeader(const engine::GameObject* leader) { return leader && leader->name() == names::playerTarget; }

LevelStats& stats(engine::GameObject& o) { return o.engine().service<LevelStats>(); }
}  // namespace

void zombie::onTriggerEnter(engine::Collider& other) {
    if (dieDO) return;
    engine::GameObject& x = other.gameObject();
    if (x.compareTag(tags::people) && !recoverDO) {
        bite(x);
    } else if (x.compareTag(tags::zombie) && !recoverDO) {
        zombie* z = x.getComponent<zombie>();
        if (!z || z->target == target) return;
        if (z->recoverDO) {
            z->target = target;
            z->recoverByOtherZombie();
        } else {
            if (ani) ani->setTrigger(anim::atk);
            if (auto* a = gameObject().getComponent<atk>()) a->contact(x);
        }
    }
}

void zombie::bite(engine::GameObject& x) {
    // One civilian makes one zombie: a second contact before its removal takes effect finds it gone.
    if (x.removalPending()) return;
    if (ani) ani->setTrigger(anim::atk);
    engine::Resources& res = gameObject().engine().resources();
    if (engine::Template fx = res.load(resources::peopleHit)) instantiate(fx, x.position());
    const int i = level > 0 ? engine::random::range(0, level) : 0;
    if (i >= static_cast<int>(zombieObj.size())) return;
    engine::GameObject* o = instantiate(zombieObj[static_cast<size_t>(i)], x.position(), x.rotation());
    remove(x);
    zombie* z = o ? o->getComponent<zombie>() : nullptr;
    if (!z) return;
    z->target = target;
    z->zombieObj = zombieObj;
    ++stats(gameObject()).bites;
    if (!target) return;
    leaderAdd(*target, *z);
    if (isPlayersLeader(target.get())) {
        ++stats(gameObject()).playerBites;
        z->isPlayer = true;
        if (auto* bar = o->getComponent<HPshow>()) bar->isPlayer = true;
    }
}

void zombie::zombieHit(float atkCount2, engine::GameObject* targetObj) {
    // Downed units are immune; a unit already dying is out of the fight (no second death,
    // no second count, no second coin).
    if (recoverDO || dieDO) return;
    if (!isPlayersLeader(targetObj) && target && !isPlayersLeader(target.get()))
        if (const auto* e = target->getComponent<enemy>(); e && e->spareLast && e->zombieCountTemp <= 1) return;
    hpTemp -= atkCount2;
    if (hpShow) hpShow->hit(atkCount2);
    if (hpTemp > 0) return;
    dieDO = true;
    if (auto* a = gameObject().getComponent<atk>()) a->unAtk = true;
    if (auto* c = gameObject().getComponent<engine::Collider>()) c->setEnabled(false);
    LevelStats& s = stats(gameObject());
    ++s.kills;
    if (isPlayersLeader(targetObj)) {
        if (engine::Template fx = gameObject().engine().resources().load(resources::getCoin))
            instantiate(fx, gameObject().position());
        if (engine::GameObject* gm = findFirstWithTag(tags::gameManage))
            if (auto* m = gm->getComponent<gameManage>()) m->coinAdd();
        ++s.coinsEarned;
    }
    if (target && target.get() == targetObj) engine::log::error("11");
    if (target) leaderDown(*target);
    target = nullptr;
    if (cpz) cpz->SetDestination(gameObject().position());
    if (engine::random::range(0, 100) <= 29) {
        if (ani) ani->setTrigger(anim::dieReal);
        ++s.removedDeaths;
        startRoutine(waitDestroy());
    } else {
        if (ani) ani->setTrigger(anim::die);
        ++s.downedDeaths;
        startRoutine(waitRecover());
    }
}

engine::Routine zombie::waitDestroy() {
    co_await engine::seconds(3);
    remove(gameObject());
}

engine::Routine zombie::waitRecover() {
    co_await engine::seconds(3);
    if (auto* c = gameObject().getComponent<engine::Collider>()) c->setEnabled(true);
    recoverDO = true;
    if (engine::Template t = gameObject().engine().resources().load(resources::zhishi)) {
        if (engine::GameObject* mark = instantiate(t, gameObject().position())) {
            mark->setParent(&gameObject(), true);
            mark->translate(engine::Vec3::up() * 2.3f);
            zhishiObj = mark->ref();
        }
    }
    dieDO = false;
    if (ani) {
        setRun(false);
        ani->setTrigger(anim::recover);
    }
}

void zombie::recoverByOtherZombie() {
    collectTargetPoints();
    if (!targetPointS.empty())
        targetPoint = targetPointS[static_cast<size_t>(engine::random::range(0, static_cast<int>(targetPointS.size())))];
    if (ani) ani->setTrigger(anim::stand);
    recoverDO = false;
    if (auto* a = gameObject().getComponent<atk>()) a->unAtk = false;
    if (zhishiObj) remove(*zhishiObj);
    ++stats(gameObject()).recruitments;
    if (target) {
        leaderAdd(*target, *this);
        isPlayer = isPlayersLeader(target.get());
    }
    if (hpShow) hpShow->isPlayer = isPlayer;
    hpAndAtkCheck();
    if (hpShow) hpShow->HP = hpTemp;
    atkCheck();
}

// Refills a standing unit to full life; dying and downed units get nothing.
void zombie::recover() {
    if (dieDO || recoverDO) return;
    hpAndAtkCheck();
    if (hpShow) {
        hpShow->HP = hpTemp;
        hpShow->recover();
    }
}

void zombie::recoverSkill() {
    if (dieDO || recoverDO) return;
    // Saved because hpAndAtkCheck overwrites hpTemp with full life, which is read back just below.
    const float c = hpTemp;
    hpAndAtkCheck();
    const float full = hpTemp;
    // Adds half of full life, capped at full: with full 100, a life of 30 becomes 80, and 70
    // becomes 100 rather than 120.
    hpTemp = c + 0.5f * full > full ? full : c + 0.5f * full;
    if (hpShow) {
        hpShow->HP = hpTemp;
        hpShow->recover();
    }
}
