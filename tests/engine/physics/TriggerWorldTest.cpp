#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Workers.h"
#include "engine/physics/TriggerWorld.h"

using namespace engine;
using namespace engine::physics;

namespace {

using Pair = std::pair<ColliderId, ColliderId>;

// Sideways, this capsule meets the zone up to roughly 0.4 + 2.0 = 2.4 from its centre, so x = 1 is
// inside while x = 5 and x = 10 are outside. Two such capsules overlap when closer than 0.8.
const Shape kZombie{ShapeType::Capsule, {0, 1, 0}, 0.4f, 1.8f};
const Shape kZone{ShapeType::Sphere, {}, 2.0f};

class TriggerWorldTest : public ::testing::Test {
protected:
    ColliderId addAt(const Shape& shape, bool trigger, Vec3 where, std::uint64_t user = 0) {
        ColliderId id = world.add(shape, trigger, user);
        world.setPose(id, where, {}, Vec3::one());
        return id;
    }
    void moveTo(ColliderId id, Vec3 where) { world.setPose(id, where, {}, Vec3::one()); }
    // The tests read `entered` again after this returns, so it must hold the latest step's
    // contacts alone. An empty result following a full one shows that step replaces the old
    // contents instead of appending.
    std::vector<Pair> step() {
        world.step(entered);
        std::vector<Pair> pairs;
        for (const Contact& c : entered) pairs.emplace_back(c.a, c.b);
        return pairs;
    }

    TriggerWorld world;
    std::vector<Contact> entered;
};

}  // namespace

TEST_F(TriggerWorldTest, EnterIsReportedOnceToTheRightPairInCreationOrder) {
    ColliderId walker = addAt(kZombie, false, {10, 0, 0}, 100);
    ColliderId inside = addAt(kZombie, false, {1, 0, 0}, 101);
    ColliderId zone = addAt(kZone, true, {0, 0, 0}, 200);
    addAt(kZombie, false, {-10, 0, 0}, 102);

    // An assert, because the indexed reads of `entered` below would run out of bounds on an empty
    // list.
    ASSERT_EQ(step(), (std::vector<Pair>{{inside, zone}}));
    EXPECT_EQ(entered[0].userA, 101u);
    EXPECT_EQ(entered[0].userB, 200u);
    EXPECT_EQ(world.userData(zone), 200u);

    moveTo(inside, {0.5f, 0, 0});  // still in contact
    EXPECT_TRUE(step().empty());
    EXPECT_EQ(world.contactCount(), 1u);

    moveTo(walker, {-1, 0, 0.5f});
    ColliderId late = addAt(kZombie, false, {0, 0, 1});
    // The collider created first leads its pair, whichever side is the trigger: walker is older
    // than the zone and late is younger. The contact with `inside` is still held, so it is counted
    // below but not reported again.
    EXPECT_EQ(step(), (std::vector<Pair>{{walker, zone}, {zone, late}}));
    EXPECT_EQ(entered[1].userA, 200u);
    EXPECT_EQ(world.contactCount(), 3u);
}

TEST_F(TriggerWorldTest, LeavingAndComingBackIsANewContact) {
    ColliderId zone = addAt(kZone, true, {0, 0, 0});
    ColliderId z = addAt(kZombie, false, {1, 0, 0});
    EXPECT_EQ(step().size(), 1u);

    moveTo(z, {5, 0, 0});
    // Leaving produces no report of its own; it shows in the contact count and in the fresh report
    // on return.
    EXPECT_TRUE(step().empty());
    EXPECT_EQ(world.contactCount(), 0u);

    moveTo(z, {1, 0, 0});
    EXPECT_EQ(step(), (std::vector<Pair>{{zone, z}}));
}

TEST_F(TriggerWorldTest, SolidPairsNeverReportButTwoTriggersDo) {
    ColliderId a = addAt(kZombie, false, {0, 0, 0});
    ColliderId b = addAt(kZombie, false, {0.3f, 0, 0});
    // The capsules are 0.3 apart and do overlap, but two solids form no contact, not even an
    // unreported one.
    EXPECT_TRUE(step().empty());
    EXPECT_TRUE(step().empty());
    EXPECT_EQ(world.contactCount(), 0u);

    // A flag change is enough to start a contact; neither collider moves here. The pair then stays
    // held, which is why {a, b} is missing from the last list as well.
    world.setTrigger(b, true);
    EXPECT_EQ(step(), (std::vector<Pair>{{a, b}}));
    world.setTrigger(a, true);
    EXPECT_TRUE(step().empty());  // still the same contact
    ColliderId c = addAt(kZone, true, {0, 0, 0});
    EXPECT_EQ(step(), (std::vector<Pair>{{a, c}, {b, c}}));
}

TEST_F(TriggerWorldTest, DisabledCollidersNeverReportAndReEnablingInsideIsANewContact) {
    ColliderId zone = addAt(kZone, true, {0, 0, 0});
    ColliderId z = addAt(kZombie, false, {1, 0, 0});
    world.setEnabled(z, false);
    EXPECT_FALSE(world.enabled(z));
    EXPECT_TRUE(step().empty());
    // Still inside the zone and still off, so a report here would mean that setPose had brought
    // the collider back.
    moveTo(z, {0.5f, 0, 0});
    EXPECT_TRUE(step().empty());

    world.setEnabled(z, true);
    EXPECT_EQ(step(), (std::vector<Pair>{{zone, z}}));

    // Off and on again between two steps still ends the contact.
    world.setEnabled(z, false);
    world.setEnabled(z, true);
    EXPECT_EQ(step(), (std::vector<Pair>{{zone, z}}));

    // The trigger side counts as well.
    world.setEnabled(zone, false);
    EXPECT_TRUE(step().empty());
    EXPECT_EQ(world.contactCount(), 0u);
    world.setEnabled(zone, true);
    EXPECT_EQ(step(), (std::vector<Pair>{{zone, z}}));
}

TEST_F(TriggerWorldTest, RemovalEndsContactsAndStaleIdsAreInert) {
    ColliderId zone = addAt(kZone, true, {0, 0, 0});
    ColliderId z = addAt(kZombie, false, {1, 0, 0}, 7);
    EXPECT_EQ(step().size(), 1u);

    world.remove(z);
    EXPECT_FALSE(world.contains(z));
    EXPECT_TRUE(step().empty());
    EXPECT_EQ(world.contactCount(), 0u);

    // Calls through the stale handle change nothing, and its slot's new owner
    // gets a new id and a new contact.
    world.remove(z);
    world.setEnabled(z, true);
    moveTo(z, {0, 0, 0});
    EXPECT_FALSE(world.enabled(z));
    EXPECT_EQ(world.userData(z), 0u);
    ColliderId next = addAt(kZombie, false, {1, 0, 0}, 8);
    // Reports are ordered by id, so a later collider needs a greater id even if it takes over a
    // freed slot.
    EXPECT_GT(next, z);
    // The zone and the new collider: removing z a second time must not lower the count again.
    EXPECT_EQ(world.colliderCount(), 2u);
    ASSERT_EQ(step(), (std::vector<Pair>{{zone, next}}));
    EXPECT_EQ(entered[0].userB, 8u);

    world.remove(0);
    EXPECT_FALSE(world.contains(0));
}

// The enter list names a pair once; whoever repeats something while the pair lasts
// asks whether it still does, in either order, and a switch-off ends it at once.
TEST_F(TriggerWorldTest, InContactHoldsWhileThePairStaysAndEndsWithIt) {
    ColliderId a = addAt(kZombie, true, {0, 0, 0});
    ColliderId b = addAt(kZombie, true, {0.5f, 0, 0});
    ColliderId far = addAt(kZombie, true, {10, 0, 0});
    EXPECT_FALSE(world.inContact(a, b));  // no step yet
    step();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(world.inContact(a, b));
        EXPECT_TRUE(world.inContact(b, a));
        EXPECT_TRUE(step().empty());  // not entered again, yet still in contact
    }
    EXPECT_FALSE(world.inContact(a, far));
    EXPECT_FALSE(world.inContact(a, a));
    EXPECT_FALSE(world.inContact(a, 0));

    world.setEnabled(b, false);
    EXPECT_FALSE(world.inContact(a, b));  // before the next step
    world.setEnabled(b, true);
    EXPECT_FALSE(world.inContact(a, b));  // back on: a new contact, not yet seen
    step();
    EXPECT_TRUE(world.inContact(a, b));

    moveTo(b, {5, 0, 0});
    step();
    EXPECT_FALSE(world.inContact(a, b));
    moveTo(b, {0.5f, 0, 0});
    step();
    world.remove(a);
    EXPECT_FALSE(world.inContact(a, b));
}

TEST_F(TriggerWorldTest, NonFinitePosesTouchNothing) {
    addAt(kZone, true, {0, 0, 0});
    ColliderId z = addAt(kZombie, false, {NAN, 0, 0});
    ColliderId far = addAt(kZombie, false, {INFINITY, 0, 0});
    EXPECT_TRUE(step().empty());
    // A bad pose does no lasting harm. With a finite one z is found at the next step, and the
    // single contact shows that the far collider did not come with it.
    moveTo(z, {1, 0, 0});
    moveTo(far, {1e30f, 0, 0});  // beyond the grid's reach: clamped, not wrapped
    EXPECT_EQ(step().size(), 1u);
}

// The grid must find exactly what testing every pair finds, whatever the cell
// size, with colliders spanning many cells, large zones that skip the grid,
// and colliders being moved, disabled and removed between steps; the triggers'
// searches split over one worker or several.
TEST(TriggerWorldBroadphase, MatchesAllPairsOnARandomScene) {
    struct Item {
        ColliderId id;
        Shape shape;
        Pose pose;
        bool trigger;
        bool enabled = true;
        bool alive = true;
    };
    auto randomShape = []() {
        Shape s;
        s.type = static_cast<ShapeType>(random::range(0, 3));
        s.center = {random::range(-0.5f, 0.5f), random::range(-0.5f, 0.5f), random::range(-0.5f, 0.5f)};
        s.radius = random::range(0.1f, 1.5f);
        s.height = random::range(0.0f, 4.0f);
        s.size = Vec3{random::range(0.1f, 1.5f), random::range(0.1f, 1.5f), random::range(0.1f, 1.5f)} * 2.0f;
        return s;
    };
    auto randomPose = []() {
        Quat q = Quat::axisAngle({random::range(-1.0f, 1.0f), random::range(-1.0f, 1.0f), random::range(0.1f, 1.0f)},
                                 random::range(0.0f, 6.28f));
        return Pose{{random::range(-20.0f, 20.0f), random::range(-2.0f, 2.0f), random::range(-20.0f, 20.0f)},
                    q,
                    {random::range(0.5f, 1.5f), random::range(-1.5f, 1.5f), random::range(0.5f, 1.5f)}};
    };

    struct RestoreWorkers {
        int count = workerCount();
        ~RestoreWorkers() { setWorkerCount(count); }
    } restore;
    for (auto [workers, cellSize] : {std::pair{1, 4.0f}, {1, 0.7f}, {4, 4.0f}, {4, 0.7f}}) {
        setWorkerCount(workers);
        random::seed(20240611);
        TriggerWorld world(cellSize);
        std::vector<Item> items;
        for (int i = 0; i < 700; ++i) {  // enough to split over workers
            Item it{0, randomShape(), randomPose(), random::range(0, 3) == 0};
            if (i % 100 == 0) {  // a zone far larger than the grid allows per collider
                it.shape = {ShapeType::Box, {}, 0.5f, 2.0f, {12, 3, 8}};
                it.trigger = i != 200;
            }
            it.id = world.add(it.shape, it.trigger, static_cast<std::uint64_t>(i));
            world.setPose(it.id, it.pose.position, it.pose.rotation, it.pose.scale);
            items.push_back(it);
        }

        std::set<Pair> previous;
        std::vector<Contact> entered;
        std::size_t totalEntered = 0;
        for (int round = 0; round < 6; ++round) {
            std::set<Pair> now;
            for (std::size_t i = 0; i < items.size(); ++i) {
                for (std::size_t j = i + 1; j < items.size(); ++j) {
                    const Item& a = items[i];
                    const Item& b = items[j];
                    if (!a.alive || !b.alive || !a.enabled || !b.enabled || !(a.trigger || b.trigger)) continue;
                    if (shapesOverlap(a.shape, a.pose, b.shape, b.pose)) now.insert({a.id, b.id});
                }
            }
            std::vector<Pair> expected;
            std::set_difference(now.begin(), now.end(), previous.begin(), previous.end(),
                                std::back_inserter(expected));

            world.step(entered);
            std::vector<Pair> got;
            for (const Contact& c : entered) {
                got.emplace_back(c.a, c.b);
                EXPECT_EQ(c.userA, world.userData(c.a));
                EXPECT_EQ(c.userB, world.userData(c.b));
            }
            ASSERT_EQ(got, expected) << workers << " workers, cell size " << cellSize << ", round " << round;
            EXPECT_EQ(world.contactCount(), now.size());
            totalEntered += got.size();
            previous = now;

            // Shake the scene for the next round; a disabled collider stays off
            // for a whole step, so the model can simply leave its pairs out.
            for (Item& it : items) {
                if (!it.alive) continue;
                int roll = random::range(0, 20);
                if (roll == 0) {
                    world.remove(it.id);
                    it.alive = false;
                } else if (roll <= 2) {
                    it.enabled = !it.enabled;
                    world.setEnabled(it.id, it.enabled);
                } else if (roll <= 10) {
                    it.pose.position += Vec3{random::range(-1.5f, 1.5f), random::range(-0.5f, 0.5f),
                                             random::range(-1.5f, 1.5f)};
                    world.setPose(it.id, it.pose.position, it.pose.rotation, it.pose.scale);
                }
            }
            for (const Item& it : items) {
                if (!it.enabled || !it.alive) {
                    std::erase_if(previous, [&](const Pair& p) { return p.first == it.id || p.second == it.id; });
                }
            }
        }
        // The scene is dense enough that the comparison means something.
        EXPECT_GT(totalEntered, 200u) << workers << " workers, cell size " << cellSize;
    }
}
