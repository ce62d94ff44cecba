#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "game/horde/atk.h"
#include "game/horde/bullet.h"
#include "game/level/LevelStats.h"
#include "game/presentation/HPshow.h"
#include "support/LevelWorld.h"

using namespace engine;

namespace {

// A level at level 2 (two rivals), with helpers to make units of a chosen type and horde.
// Units are made around z = -30, well away from the walk points where the rivals start.
struct Arena : LevelWorld {
    Arena() {
        store.setInt("level", 2);
        EXPECT_TRUE(start()) << lastError;
        frames(2);
    }
    GameObject* playerLeader() { return engine.find("playerTarget"); }
    GameObject* rivalLeader(int i = 0) { return &rivals()[static_cast<size_t>(i)]->gameObject(); }
    zombie* unit(int type, GameObject* leader, Vec3 at) {
        GameObject* o = engine.instantiate(engine.resources().load("zombie" + std::to_string(type)), at, {});
        zombie* z = o->getComponent<zombie>();
        z->target = leader->ref();
        z->isPlayer = leader->name() == "playerTarget";
        z->zombieObj = manager().zombieObj;
        z->level = 0;  // rival stats at level 0 are the template's own
        frames(1);  // its creation step
        return z;
    }
    void touch(zombie* a, GameObject& b) { a->onTriggerEnter(*b.getComponent<Collider>()); }
    int coins() { return manager().coinCount; }
};

}  // namespace

TEST(Combat, TheDeathDrawRemovesAtTwentyNineAndDownsAtThirty) {
    struct Case {
        int draw;
        bool removed;
    } cases[] = {{0, true}, {29, true}, {30, false}, {99, false}};
    for (const auto& c : cases) {
        Arena a;
        zombie* victim = a.unit(0, a.rivalLeader(), {10, 0, -20});
        Ref<GameObject> ref = victim->gameObject().ref();
        {
            random::ScriptedDraws draws({c.draw});
            victim->zombieHit(victim->hpTemp, a.playerLeader());  // exactly zero life left kills
            EXPECT_EQ(draws.remaining(), 0u);
        }
        EXPECT_TRUE(victim->dieDO);
        EXPECT_FALSE(victim->target);
        EXPECT_FALSE(victim->gameObject().getComponent<Collider>()->enabled());
        a.frames(185);
        if (c.removed) {
            EXPECT_FALSE(ref) << c.draw;
        } else {
            ASSERT_TRUE(ref) << c.draw;
            EXPECT_TRUE(victim->recoverDO);
            EXPECT_FALSE(victim->dieDO);
            EXPECT_TRUE(victim->zhishiObj);
            EXPECT_TRUE(victim->gameObject().getComponent<Collider>()->enabled());
        }
    }
}

TEST(Combat, OnlyKillsByThePlayersHordePayACoinAlsoByProjectile) {
    Arena a;
    const int before = a.coins();
    zombie* r1 = a.unit(0, a.rivalLeader(0), {10, 0, -20});
    zombie* r2 = a.unit(0, a.rivalLeader(0), {12, 0, -20});
    zombie* mine = a.unit(0, a.playerLeader(), {14, 0, -20});
    r1->zombieHit(1000, a.rivalLeader(1));  // a rival's kill
    EXPECT_EQ(a.coins(), before);
    mine->zombieHit(1000, a.rivalLeader(0));
    EXPECT_EQ(a.coins(), before);
    // The player's shooter's projectile.
    GameObject* shot = a.engine.instantiate(a.engine.resources().load("bullet"), {12, 0, -22}, {});
    auto* b = shot->getComponent<bullet>();
    b->target = a.playerLeader()->ref();
    b->atkCount = 1000;
    b->onTriggerEnter(*r2->gameObject().getComponent<Collider>());
    EXPECT_EQ(a.coins(), before + 1);
    EXPECT_TRUE(shot->removalPending());
    // A hit on a unit that is already dying counts nothing again.
    r2->zombieHit(1000, a.playerLeader());
    EXPECT_EQ(a.coins(), before + 1);
    EXPECT_EQ(a.engine.service<LevelStats>().kills, 3);
}

TEST(Combat, DownedUnitsAreImmuneAndJoinAnyHordeThatTouchesThem) {
    Arena a;
    a.store.setInt("zombieLifeLevel0", 5);
    zombie* victim = a.unit(0, a.rivalLeader(0), {10, 0, -20});
    enemy* rival = a.rivals()[0];
    const int rivalCount = rival->zombieCountTemp;
    {
        random::ScriptedDraws draws({50});
        victim->zombieHit(1000, a.playerLeader());
    }
    EXPECT_EQ(rival->zombieCountTemp, rivalCount - 1);
    a.frames(185);
    ASSERT_TRUE(victim->recoverDO);
    victim->zombieHit(50, a.playerLeader());  // downed: immune
    EXPECT_TRUE(victim->recoverDO);
    // A downed unit's own contacts do nothing.
    zombie* recruiter = a.unit(1, a.playerLeader(), {30, 0, 0});  // far off: only our calls touch
    a.touch(victim, recruiter->gameObject());
    EXPECT_TRUE(victim->recoverDO);
    // An active zombie of any horde recruits it.
    const int mine = a.leader().zombieCountTemp;
    Ref<GameObject> mark = victim->zhishiObj;
    a.touch(recruiter, victim->gameObject());
    EXPECT_FALSE(victim->recoverDO);
    EXPECT_EQ(victim->target.get(), a.playerLeader());
    EXPECT_TRUE(victim->isPlayer);
    EXPECT_EQ(a.leader().zombieCountTemp, mine + 1);
    EXPECT_FLOAT_EQ(victim->hpTemp, 150.0f);  // the player's upgraded life for its type
    EXPECT_FALSE(victim->gameObject().getComponent<atk>()->unAtk);
    EXPECT_EQ(victim->gameObject().getComponent<atk>()->target.get(), a.playerLeader());
    a.frames(1);
    EXPECT_FALSE(mark);
}

TEST(Combat, HalfHealAndFullHeal) {
    struct Case {
        float life, after;
    } cases[] = {{80, 100}, {30, 80}, {100, 100}};
    for (const auto& c : cases) {
        Arena a;
        zombie* z = a.unit(0, a.playerLeader(), {5, 0, -25});
        z->hpTemp = c.life;
        z->recoverSkill();
        EXPECT_FLOAT_EQ(z->hpTemp, c.after);
        EXPECT_TRUE(z->hpShow->bloodPlayDO);
    }
    Arena a;
    zombie* z = a.unit(0, a.playerLeader(), {5, 0, -25});
    z->hpTemp = 10;
    z->recover();
    EXPECT_FLOAT_EQ(z->hpTemp, 100);
    z->dieDO = true;
    z->hpTemp = 10;
    z->recover();  // heals skip the dying
    EXPECT_FLOAT_EQ(z->hpTemp, 10);
}

TEST(Combat, EachTypeAttacksInItsOwnWay) {
    {  // type 1: the animation only, no damage
        Arena a;
        zombie* shooter = a.unit(1, a.playerLeader(), {5, 0, -25});
        shooter->gameObject().getComponent<atk>()->atkDistLong = 0;  // its ranged fire is another test
        zombie* foe = a.unit(0, a.rivalLeader(), {7, 0, -25});
        a.touch(shooter, foe->gameObject());
        EXPECT_FLOAT_EQ(foe->hpTemp, 100);
    }
    {  // type 2: the hit that starts the berserk already counts 1.5 times; no new draw while on
        Arena a;
        zombie* berserker = a.unit(2, a.playerLeader(), {5, 0, -25});
        zombie* foe = a.unit(0, a.rivalLeader(), {7, 0, -25});  // apart: only our calls touch
        random::ScriptedDraws draws({19});
        a.touch(berserker, foe->gameObject());
        EXPECT_FLOAT_EQ(foe->hpTemp, 100 - 15);
        EXPECT_FLOAT_EQ(berserker->gameObject().localScale().x, 1.5f);
        a.touch(berserker, foe->gameObject());
        EXPECT_FLOAT_EQ(foe->hpTemp, 100 - 30);
        a.frames(250);  // after kuangbaoCD the unit is back to scale 1
        EXPECT_FLOAT_EQ(berserker->gameObject().localScale().x, 1.0f);
    }
    {  // type 3 at full life: the heal roll leaves it full and still hits
        Arena a;
        zombie* healer = a.unit(3, a.playerLeader(), {5, 0, -25});
        zombie* foe = a.unit(0, a.rivalLeader(), {7, 0, -25});
        random::ScriptedDraws draws({0});
        a.touch(healer, foe->gameObject());
        EXPECT_FLOAT_EQ(healer->hpTemp, 100);
        EXPECT_FLOAT_EQ(foe->hpTemp, 90);
    }
    {  // type 4: every enemy within the radius, never the downed, the dying or its own horde
        Arena a;
        zombie* area = a.unit(4, a.playerLeader(), {5, 0, -25});
        zombie* near1 = a.unit(0, a.rivalLeader(0), {6, 0, -25});
        zombie* near2 = a.unit(0, a.rivalLeader(1), {5, 0, -23});
        zombie* far = a.unit(0, a.rivalLeader(0), {5, 0, -21.5f});
        zombie* own = a.unit(0, a.playerLeader(), {5, 0, -24.5f});
        zombie* downed = a.unit(0, a.rivalLeader(0), {4, 0, -25});
        downed->recoverDO = true;
        downed->target = nullptr;
        a.touch(area, far->gameObject());  // the touched one only if inside
        EXPECT_FLOAT_EQ(far->hpTemp, 100);
        EXPECT_FLOAT_EQ(near1->hpTemp, 90);
        EXPECT_FLOAT_EQ(near2->hpTemp, 90);
        EXPECT_FLOAT_EQ(own->hpTemp, 100);
        EXPECT_FLOAT_EQ(downed->hpTemp, 100);
    }
}

TEST(Combat, TheShooterFiresOnlyAtAFoundEnemyStrictlyInRange) {
    Arena a;
    // Clear the field of other units (and their shots) so the search finds only ours.
    for (zombie* z : a.zombies()) a.engine.remove(z->gameObject());
    for (const auto& o : a.engine.objects())
        if (o->getComponent<bullet>()) a.engine.remove(*o);
    a.frames(1);
    zombie* shooter = a.unit(1, a.playerLeader(), {0, 0, -30});
    // Held in place, off the navigation, so that distances are exact.
    shooter->gameObject().getComponent<NavMeshAgent>()->setEnabled(false);
    shooter->gameObject().setPosition({0, 0, -30});
    auto countShots = [&] {
        int n = 0;
        for (const auto& o : a.engine.objects()) n += o->getComponent<bullet>() != nullptr && !o->removalPending();
        return n;
    };
    a.frames(120);
    EXPECT_EQ(countShots(), 0);  // nobody to shoot at
    zombie* foe = a.unit(0, a.rivalLeader(), {8, 0, -30});
    foe->gameObject().getComponent<NavMeshAgent>()->setEnabled(false);
    foe->gameObject().setPosition({8, 0, -30});  // exactly atkDistLong away
    a.frames(120);
    EXPECT_EQ(countShots(), 0);
    foe->gameObject().setPosition({7.5f, 0, -30});
    shooter->gameObject().getComponent<atk>()->timeTemp = 0;
    a.frames(2);
    EXPECT_GE(countShots(), 1);
}

// The shooter's search reads each candidate's state as it is now: its own horde, downed
// and dying units are passed over, and a unit made in a removed one's slot is itself.
TEST(Combat, TheShootersSearchSkipsItsOwnHordeTheDownedAndTheDying) {
    Arena a;
    for (zombie* z : a.zombies()) a.engine.remove(z->gameObject());
    a.frames(1);
    auto held = [&](int type, GameObject* leader, float x) {
        zombie* z = a.unit(type, leader, {x, 0, -30});
        z->gameObject().getComponent<NavMeshAgent>()->setEnabled(false);
        z->gameObject().setPosition({x, 0, -30});
        return z;
    };
    zombie* shooter = held(1, a.playerLeader(), 0);
    zombie* own = held(0, a.playerLeader(), 1);
    zombie* downed = held(0, a.rivalLeader(), 2);
    zombie* dying = held(0, a.rivalLeader(), 3);
    zombie* foe = held(0, a.rivalLeader(), 5);
    zombie* second = held(0, a.rivalLeader(), 6);
    downed->recoverDO = true;
    dying->dieDO = true;
    atk& search = *shooter->gameObject().getComponent<atk>();
    EXPECT_EQ(search.FindClosestEnemy(), &foe->gameObject());
    foe->recoverDO = true;
    EXPECT_EQ(search.FindClosestEnemy(), &second->gameObject());
    own->target = a.rivalLeader()->ref();  // won over: now a foe, and the nearest
    EXPECT_EQ(search.FindClosestEnemy(), &own->gameObject());
    a.engine.remove(own->gameObject());
    a.frames(1);
    zombie* mine = held(0, a.playerLeader(), 1);  // likely in the removed unit's slot
    EXPECT_EQ(search.FindClosestEnemy(), &second->gameObject());
    mine->target = a.rivalLeader()->ref();
    EXPECT_EQ(search.FindClosestEnemy(), &mine->gameObject());
}

TEST(Combat, ProjectilesPassThroughDownedUnits) {
    Arena a;
    zombie* downed = a.unit(0, a.rivalLeader(), {3, 0, -30});
    downed->recoverDO = true;
    downed->target = nullptr;
    GameObject* shot = a.engine.instantiate(a.engine.resources().load("bullet"), {0, 0, -30}, {});
    auto* b = shot->getComponent<bullet>();
    b->target = a.playerLeader()->ref();
    b->atkCount = 50;
    b->onTriggerEnter(*downed->gameObject().getComponent<Collider>());
    EXPECT_FLOAT_EQ(downed->hpTemp, 100);
    EXPECT_FALSE(shot->removalPending());
}

TEST(Combat, ABittenCivilianBecomesOneZombieOfTheBitersHorde) {
    Arena a;
    zombie* biter = a.unit(0, a.playerLeader(), {5, 0, -25});
    zombie* other = a.unit(0, a.playerLeader(), {5, 0, -22});
    GameObject* civ = a.engine.instantiate(a.engine.resources().load("civilian"), {8, 0, -23.5f}, {});
    a.frames(1);
    ASSERT_FALSE(civ->removalPending());  // nothing has reached it yet
    const int before = a.leader().zombieCountTemp;
    const size_t units = a.zombies().size();
    a.touch(biter, *civ);
    a.touch(other, *civ);  // the second contact in the same step finds it already taken
    EXPECT_EQ(a.leader().zombieCountTemp, before + 1);
    EXPECT_EQ(a.zombies().size(), units + 1);
    a.frames(1);
    zombie* born = a.zombies().back();
    EXPECT_TRUE(born->isPlayer);
    EXPECT_EQ(born->target.get(), a.playerLeader());
    EXPECT_TRUE(born->hpShow->isPlayer);
    EXPECT_EQ(born->body->mainTexture().name, "skin_player");
}

// The level's counts behind its end panels: a rival's bite is a bite, not the player's.
TEST(Combat, BitesAndTheLargestHordeAreCountedForThePlayersHordeAlone) {
    Arena a;
    zombie* mine = a.unit(0, a.playerLeader(), {5, 0, -25});
    zombie* theirs = a.unit(0, a.rivalLeader(), {-5, 0, -25});
    GameObject* civ1 = a.engine.instantiate(a.engine.resources().load("civilian"), {8, 0, -23.5f}, {});
    GameObject* civ2 = a.engine.instantiate(a.engine.resources().load("civilian"), {-8, 0, -23.5f}, {});
    a.frames(1);
    const LevelStats& st = a.engine.service<LevelStats>();
    const LevelStats before = st;
    a.touch(theirs, *civ2);
    EXPECT_EQ(st.bites, before.bites + 1);
    EXPECT_EQ(st.playerBites, before.playerBites);
    EXPECT_EQ(st.playerPeak, before.playerPeak);
    a.touch(mine, *civ1);
    EXPECT_EQ(st.bites, before.bites + 2);
    EXPECT_EQ(st.playerBites, before.playerBites + 1);
    EXPECT_EQ(st.playerPeak, a.leader().zombieCountTemp);
    a.leader().zombieDown();
    EXPECT_EQ(st.playerPeak, a.leader().zombieCountTemp + 1) << "a peak stays when the horde shrinks";
}

TEST(Combat, ContactsThroughThePhysicsReachBothUnits) {
    Arena a;
    zombie* mine = a.unit(0, a.playerLeader(), {20, 0, -50});
    zombie* theirs = a.unit(0, a.rivalLeader(), {25, 0, -50});
    mine->cpz->agent->setSpeed(0);
    theirs->cpz->agent->setSpeed(0);
    mine->gameObject().setPosition({22.2f, 0, -50});
    mine->gameObject().getComponent<NavMeshAgent>()->warp({22.2f, 0, -50});
    theirs->gameObject().getComponent<NavMeshAgent>()->warp({22.8f, 0, -50});
    a.frames(3);
    EXPECT_LT(mine->hpTemp, 100);
    EXPECT_LT(theirs->hpTemp, 100);
}

namespace {
// Units that stand where they are put, out of the crowd that would push them apart:
// the physics, not our calls, decides who touches.
zombie* standing(Arena& a, int type, GameObject* leader, Vec3 at) {
    zombie* z = a.unit(type, leader, at);
    z->gameObject().getComponent<NavMeshAgent>()->setEnabled(false);
    z->gameObject().setPosition(at);
    return z;
}
}  // namespace

// One attacker against a foe too tough to fall: the first touch hits, then one hit every
// atkCD of the attacker for as long as the two stay touching, whatever the type.
TEST(Combat, ContactHitsRepeatAtTheAttackersOwnInterval) {
    struct Case {
        int type;
        float atkCD;
        int hitsIn5_8s;  // the first touch and the repeats
    };
    for (const Case c : {Case{0, 1.0f, 6}, Case{0, 0.5f, 12}, Case{3, 2.0f, 3}, Case{4, 1.5f, 4}}) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", atkCD " + std::to_string(c.atkCD));
        Arena a;
        zombie* mine = standing(a, c.type, a.playerLeader(), {10, 0, -20});
        mine->gameObject().getComponent<atk>()->atkCD = c.atkCD;
        zombie* foe = standing(a, 0, a.rivalLeader(), {10.6f, 0, -20});
        foe->gameObject().getComponent<atk>()->atkCount = 0;  // it only takes
        foe->hpTemp = 1e5f;
        for (int i = 0; i < 120 && foe->hpTemp == 1e5f; ++i) a.frames(1);
        ASSERT_LT(foe->hpTemp, 1e5f) << "the two never touched";
        a.frames(348);  // 5.8 s
        EXPECT_FLOAT_EQ((1e5f - foe->hpTemp) / 10, static_cast<float>(c.hitsIn5_8s));
    }
}

// A foe that steps out of reach or joins the attacker's horde is hit no more.
TEST(Combat, ContactHitsStopWhenTheTouchEnds) {
    Arena a;
    standing(a, 0, a.playerLeader(), {10, 0, -20});  // the attacker, touching both
    zombie* leaves = standing(a, 0, a.rivalLeader(0), {10.6f, 0, -20});
    zombie* joins = standing(a, 0, a.rivalLeader(1), {10, 0, -19.4f});
    for (zombie* foe : {leaves, joins}) {
        foe->gameObject().getComponent<atk>()->atkCount = 0;
        foe->hpTemp = 1e5f;
    }
    a.frames(150);  // two repeats: one for each
    ASSERT_LT(leaves->hpTemp, 1e5f);
    ASSERT_LT(joins->hpTemp, 1e5f);
    leaves->gameObject().setPosition({20, 0, -20});
    leaves->gameObject().getComponent<NavMeshAgent>()->warp({20, 0, -20});
    joins->target = a.playerLeader()->ref();
    const float leftWith = leaves->hpTemp, joinedWith = joins->hpTemp;
    a.frames(240);
    EXPECT_FLOAT_EQ(leaves->hpTemp, leftWith);
    EXPECT_FLOAT_EQ(joins->hpTemp, joinedWith);
}

// The fight that used to stall: a large horde standing on a tiny one, whose units each
// outlive the hits of the first touch, finishes it within seconds.
TEST(Combat, ALargeHordeFinishesATinyOneItStandsOnWithinSeconds) {
    Arena a;
    // Held by reference: a unit finished in the fight is removed.
    const std::vector<Ref<zombie>> tiny = {Ref<zombie>(standing(a, 0, a.rivalLeader(), {10, 0, -20})),
                                           Ref<zombie>(standing(a, 0, a.rivalLeader(), {10.5f, 0, -20}))};
    for (int k = 0; k < 8; ++k) {
        const float t = static_cast<float>(k) * 0.785f;
        standing(a, 0, a.playerLeader(), {10.25f + 0.75f * std::cos(t), 0, -20 + 0.75f * std::sin(t)});
    }
    const int hitsBefore = a.engine.service<LevelStats>().contactHits;
    a.frames(3);
    ASSERT_TRUE(tiny[0] && tiny[1]) << "the first touch alone must not decide this fight";
    const float afterFirstTouch = std::min(tiny[0]->hpTemp, tiny[1]->hpTemp);
    ASSERT_GT(afterFirstTouch, 0) << "the first touch alone must not decide this fight";
    a.frames(5 * 60);
    // Each is down, gone, or already up again in the winners' horde.
    for (const Ref<zombie>& z : tiny) {
        if (z) {
            EXPECT_NE(z->target.get(), a.rivalLeader());
        }
    }
    EXPECT_GT(a.engine.service<LevelStats>().contactHits - hitsBefore, 10);
}
