#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/Collider.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/VirtualJoystick.h"
#include "game/civilians/people.h"
#include "game/horde/ControllerHalvex.h"
#include "game/horde/zombie.h"
#include "game/level/AutoPlayer.h"
#include "game/registerGame.h"
#include "support/ShippedLevel.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60;

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The shipped city at a stored level, on an in-memory store.
struct City : ShippedLevel {
    City(int level, bool bot) : ShippedLevel(level, bot) {
        load();
        engine.tick(kDt);
    }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) engine.tick(kDt);
    }
    nav::NavWorld& nav() { return engine.service<NavSystem>().world(); }

    // Inside the footprint of a piece of level geometry too tall to step onto.
    bool insideSolid(Vec3 p) {
        if (solids.empty()) {
            for (const auto& o : engine.objects()) {
                auto* g = o->getComponent<NavGeometry>();
                if (!g || g->shape != NavGeometry::Shape::Box) continue;
                Vec3 half = scale(g->size, o->lossyScale()) * 0.5f;
                if (std::abs(half.y) * 2 > 0.6f) solids.push_back({o->position(), o->rotation().conjugate(), half});
            }
        }
        for (const Solid& b : solids) {
            Vec3 local = b.inverse * (p - b.center);
            if (std::abs(local.x) < std::abs(b.half.x) - 0.05f && std::abs(local.z) < std::abs(b.half.z) - 0.05f)
                return true;
        }
        return false;
    }
    struct Solid {
        Vec3 center;
        Quat inverse;
        Vec3 half;
    };
    std::vector<Solid> solids;  // kerbs and sidewalks are walked on, so not among them
};

struct Fright {
    Ref<GameObject> civilian;
    Vec3 from;
    float at;
    bool canFlee;
    float farthest = 0;  // from `from`: one that ran to a close run point and was pushed back still ran
};

// A civilian with standing zombies round it has a path on the mesh but not through
// their bodies; fights that last now keep hordes standing long enough to hem one in.
bool hemmedIn(City& city, Vec3 at) {
    int near = 0;
    for (const auto& o : city.engine.objects())
        if (auto* z = o->getComponent<zombie>(); z && !o->removalPending() && flatDistance(o->position(), at) < 2.5f)
            ++near;
    return near >= 2;
}

}  // namespace

// The bot plays the city: its leader never leaves the streets; at the end nothing is
// off the mesh, no frightened civilian stood still while it had somewhere to run, and
// moving bodies face where they go.
TEST(MovementScenario, UnitsStayOnTheMeshRunFromFrightAndFaceTheirTravel) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        random::seed(seed);
        City city(5, true);
        std::unordered_map<const GameObject*, bool> wasFrightened;
        std::vector<Fright> frights;
        std::vector<Vec3> path;
        int judged = 0, frozen = 0;
        GameObject* leader = city.engine.find("playerTarget");
        ASSERT_NE(leader, nullptr);
        for (int frame = 0; frame < static_cast<int>(60 / kDt); ++frame) {
            city.engine.tick(kDt);
            const float now = city.engine.time().frameTime;
            ASSERT_FALSE(city.insideSolid(leader->position())) << "the leader left the streets at " << now << " s";
            for (const auto& o : city.engine.objects()) {
                auto* p = o->getComponent<people>();
                if (!p || o->removalPending()) continue;
                bool& was = wasFrightened[o.get()];
                if (p->frightened() && !was) {
                    city.nav().findPath(o->position(), p->target->position(), path);
                    float length = 0;
                    for (size_t i = 1; i < path.size(); ++i) length += flatDistance(path[i - 1], path[i]);
                    frights.push_back({o->ref(), o->position(), now, length > 1.5f, 0});
                }
                was = p->frightened();
            }
            for (size_t i = 0; i < frights.size();) {
                Fright& f = frights[i];
                if (f.civilian) f.farthest = std::max(f.farthest, flatDistance(f.civilian->position(), f.from));
                if (now - f.at < 2) {
                    ++i;
                    continue;
                }
                if (f.civilian && f.canFlee && !hemmedIn(city, f.civilian->position())) {  // a bitten one is gone
                    ++judged;
                    if (f.farthest < 1) ++frozen;
                }
                frights[i] = frights.back();
                frights.pop_back();
            }
        }
        const NavStats s = city.engine.service<NavSystem>().stats();
        EXPECT_EQ(s.unplaced, 0);
        EXPECT_EQ(s.unplacedNow, 0);
        // A body mid-turn is briefly off its travel (a few of some forty movers); one
        // that never turns is off most of the time.
        EXPECT_LE(s.facingAway, 0.10);
        EXPECT_GT(judged, 10);
        EXPECT_EQ(frozen, 0) << "of " << judged << " frights";
    }
}

// A civilian bitten at the top of a hop over a wall: its zombie lands on the street
// under or beside it and walks on, instead of hanging over the wall.
TEST(MovementScenario, ABiteDuringAHopGivesAZombieOnTheMesh) {
    random::seed(4);
    City city(1, false);
    NavLink* link = nullptr;
    for (const auto& o : city.engine.objects())
        if ((link = o->getComponent<NavLink>())) break;
    ASSERT_NE(link, nullptr);
    const nav::OffMeshLink l = link->link();
    const Vec3 along = (l.end - l.start).normalized();
    GameObject* civ = city.engine.instantiate(city.engine.resources().load("civilian0"), l.start - along * 2, {});
    ASSERT_NE(civ, nullptr);
    civ->getComponent<people>()->setEnabled(false);  // no fright or walk point of its own
    zombie* biter = nullptr;
    for (const auto& o : city.engine.objects())
        if (auto* z = o->getComponent<zombie>(); z && z->target) biter = z;
    ASSERT_NE(biter, nullptr);

    float ground = civ->position().y;
    for (int i = 0; i < 600 && civ->position().y < ground + 1.5f; ++i) {
        civ->getComponent<ControllerHalvex>()->SetDestination(l.end + along * 3);
        city.engine.tick(kDt);
    }
    ASSERT_GE(civ->position().y, ground + 1.5f) << "never hopped";
    const Vec3 bittenAt = civ->position();
    std::vector<const GameObject*> before;
    for (const auto& o : city.engine.objects())
        if (o->getComponent<zombie>()) before.push_back(o.get());
    biter->onTriggerEnter(*civ->getComponent<Collider>());
    city.engine.tick(kDt);
    GameObject* risen = nullptr;
    for (const auto& o : city.engine.objects())
        if (o->getComponent<zombie>() && std::find(before.begin(), before.end(), o.get()) == before.end()) risen = o.get();
    ASSERT_NE(risen, nullptr);

    // Where it comes down, before it walks on after its leader (whose way may lead from the wall).
    for (int i = 0; i < 120 && risen->position().y >= ground + 0.5f; ++i) city.engine.tick(kDt);
    EXPECT_LT(risen->position().y, ground + 0.5f) << "still in the air";
    EXPECT_LT(flatDistance(risen->position(), bittenAt), 4.0f);
    city.run(1);
    auto* agent = risen->getComponent<NavMeshAgent>();
    EXPECT_TRUE(agent->placed());
    EXPECT_LT(risen->position().y, ground + 0.5f);
    EXPECT_LT(distance(risen->position(), city.nav().closestPoint(risen->position())), 0.3f);
    EXPECT_EQ(city.engine.service<NavSystem>().stats().unplaced, 0);
}

// Steered into a building and held there, the player's leader stays on the street.
TEST(MovementScenario, ALeaderHeldAgainstABuildingStaysOnTheStreet) {
    random::seed(5);
    City city(1, false);
    GameObject* leader = city.engine.find("playerTarget");
    auto* stick = city.engine.findByPath("/Canvas/Joystick")->getComponent<ui::VirtualJoystick>();
    ASSERT_TRUE(leader && stick);
    // Along the street from the crossing at the origin, then straight at the building
    // that stands back from the street's side behind its sidewalk.
    Vec3 last = leader->position();
    float heldFor = 0;
    for (int i = 0; i < static_cast<int>(10.5f / kDt); ++i) {
        stick->setExternalStick(i * kDt < 13 / stick->moveSpeed() ? Vec2{1, 0} : Vec2{0, 1});
        city.engine.tick(kDt);
        const Vec3 p = leader->position();
        ASSERT_FALSE(city.insideSolid(p)) << p.x << ", " << p.z;
        ASSERT_NEAR(p.y, 0.0f, 0.2f);
        if (flatDistance(p, last) < 0.5f * kDt * stick->moveSpeed()) heldFor += kDt;
        last = p;
    }
    EXPECT_GE(heldFor, 4.0f);  // it did push against the wall for that long
    EXPECT_LT(distance(leader->position(), city.nav().closestPoint(leader->position())), 0.25f);
}
