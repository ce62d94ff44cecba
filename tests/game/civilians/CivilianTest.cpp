#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/civilians/create.h"
#include "game/civilians/people.h"
#include "support/LevelWorld.h"

using namespace engine;

namespace {
// A bare field: a walk point, ground, no level manager, so nothing else spawns zombies.
const char* kField = R"({"objects": [
  {"name": "Ground", "components": [{"type": "NavGeometry", "shape": "Ground", "size": [80, 0, 80]}]},
  {"name": "Walk", "tag": "enemyWalkPoint", "position": [0, 0, 30]}]})";

struct Field : LevelWorld {
    Field() { EXPECT_TRUE(load("field", kField)) << lastError; }
    people* civilian(Vec3 at) {
        GameObject* o = engine.instantiate(engine.resources().load("civilian"), at, {});
        return o->getComponent<people>();
    }
    GameObject* zombieAt(Vec3 at) {
        GameObject& z = engine.createObject("Z");
        z.setTag("zombie");
        z.setPosition(at);
        return &z;
    }
};
}  // namespace

TEST(Civilian, TakesFrightOnlyStrictlyInsideItsDistance) {
    struct Case {
        float distance;
        bool frightened;
    } cases[] = {{5.0f, false}, {4.99f, true}, {2.0f, true}, {12.0f, false}};
    for (const auto& c : cases) {
        Field f;
        people* p = f.civilian({0, 0, 0});
        f.frames(1);
        f.zombieAt(p->gameObject().position() + Vec3{c.distance, 0, 0});
        f.frames(2);
        EXPECT_EQ(p->frightened(), c.frightened) << c.distance;
        if (c.frightened) {
            // The flee point lies behind the civilian, away from the zombie, about runDist off.
            Vec3 away = p->target->position() - p->gameObject().position();
            EXPECT_LT(away.x, 0);
            EXPECT_NEAR(away.length(), 8, 3.01f);
            EXPECT_EQ(p->ani->getInteger("afraid"), 0);
        }
    }
}

TEST(Civilian, NegativeFleeDistanceLandsOnTheZombiesSide) {
    Field f;
    people* p = f.civilian({0, 0, 0});
    p->runDist = -1;  // drawn from [-4, 2]: mostly toward the zombie
    f.frames(1);
    random::seed(2);
    int towards = 0;
    for (int i = 0; i < 20; ++i) {
        GameObject* z = f.zombieAt(p->gameObject().position() + Vec3{3, 0, 0});
        f.frames(1);
        if (p->target && (p->target->position() - p->gameObject().position()).x > 0) ++towards;
        if (p->target) f.engine.remove(*p->target);
        f.engine.remove(*z);
        f.frames(1);
    }
    EXPECT_GT(towards, 5);
}

TEST(Civilian, IgnoresZombiesWhileItsFleePointExistsThenCowers) {
    Field f;
    people* p = f.civilian({0, 0, 0});
    f.frames(1);
    GameObject* z = f.zombieAt({3, 0, 0});
    f.frames(2);
    ASSERT_TRUE(p->frightened());
    GameObject* point = p->target.get();
    z->setPosition(p->gameObject().position() + Vec3{0.5f, 0, 0});  // right next to it
    f.frames(30);
    EXPECT_EQ(p->target.get(), point);  // no new fright while the point exists
    // Run it to the point: there it draws a frightened pose every half second.
    p->gameObject().getComponent<NavMeshAgent>()->warp(point->position());
    f.frames(40);
    EXPECT_TRUE(p->cowering());
    int pose = p->ani->getInteger("afraid");
    EXPECT_GE(pose, 1);
    EXPECT_LE(pose, 3);
    f.frames(200);  // the point removes itself (4 s): the civilian wanders and takes fright again
    EXPECT_NE(p->target.get(), point);
}

TEST(Civilian, WithoutAnyZombieItNeitherPicksNorSteers) {
    Field f;
    people* p = f.civilian({0, 0, 0});
    f.frames(400);  // far past its turn interval
    auto* agent = p->gameObject().getComponent<NavMeshAgent>();
    EXPECT_LT(distance(agent->destination(), p->gameObject().position()), 0.5f);
    EXPECT_FALSE(p->zombie);
}

TEST(CivilianSpawner, IntervalsStayWithinATwoThirdsToFourThirdsBand) {
    Field f;
    GameObject& spot = f.engine.createObject("Spot");
    spot.setTag("createPeoplePoint");
    GameObject& spawner = f.engine.createObject("Spawner");
    auto& c = spawner.addComponent<create>();
    c.createCD = 9;
    c.people = {f.engine.resources().load("civilian")};
    std::vector<double> times;
    int last = 0;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        f.frames(1);
        if (c.spawned() != last) {
            times.push_back(f.engine.time().frameTime);
            last = c.spawned();
        }
    }
    ASSERT_GE(times.size(), 9u);
    EXPECT_LT(times[0], 0.1);  // the first at the first step past 0
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 6.0 - 0.03);
        EXPECT_LE(times[i] - times[i - 1], 12.0 + 0.03);
    }
}

// At the cap the spawner waits rather than adding more; a civilian gone frees a place
// that is filled at the next step, since the spawn it held back is already due.
TEST(CivilianSpawner, StopsAtItsCapOfLivingCiviliansAndRefillsAPlaceAtOnce) {
    for (int cap : {0, 1, 3}) {
        SCOPED_TRACE(cap);
        Field f;
        GameObject& spot = f.engine.createObject("Spot");
        spot.setTag("createPeoplePoint");
        auto& c = f.engine.createObject("Spawner").addComponent<create>();
        c.createCD = 0.1f;
        c.maxAlive = cap;
        c.people = {f.engine.resources().load("civilian")};
        f.frames(60 * 3);  // room for about 30 spawns
        EXPECT_EQ(c.spawned(), cap);
        EXPECT_EQ(c.alive(), cap);
        EXPECT_EQ(static_cast<int>(f.engine.findWithTag("people").size()), cap);
        if (cap == 0) continue;
        f.engine.remove(*f.engine.findFirstWithTag("people"));
        EXPECT_EQ(c.alive(), cap - 1);  // gone as soon as removed, not at the end of the frame
        f.frames(2);
        EXPECT_EQ(c.spawned(), cap + 1);
        EXPECT_EQ(c.alive(), cap);
    }
}
