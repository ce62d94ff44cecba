#include <gtest/gtest.h>

#include <random>

#include "engine/core/Engine.h"
#include "engine/core/NearestIndex.h"
#include "engine/core/Workers.h"

using namespace engine;

// The index must give exactly what the plain scan gives, whatever the scene:
// clustered objects, equal distances, inactive ones, children, a range limit,
// an excluded object, a filter, and moves between searches; built on one worker or on
// several (scenes large enough to be split).
TEST(NearestIndex, EqualsTheScanOnRandomScenes) {
    struct RestoreWorkers {
        int count = workerCount();
        ~RestoreWorkers() { setWorkerCount(count); }
    } restore;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        setWorkerCount(seed % 4 < 2 ? 1 : 4);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> coord(-60, 60);
        std::uniform_int_distribution<int> grid(-6, 6);  // lattice points: many exact ties
        Engine e;
        NearestIndex index(e, seed % 2 ? 8.0f : 3.0f);
        std::vector<GameObject*> all;
        const int n = 50 + static_cast<int>(seed) * 120;
        for (int i = 0; i < n; ++i) {
            GameObject& o = e.createObject("z");
            o.setTag(i % 7 == 0 ? "other" : "zombie");
            if (i % 3 == 0)
                o.setPosition({static_cast<float>(grid(rng)) * 2, 0, static_cast<float>(grid(rng)) * 2});
            else
                o.setPosition({coord(rng), coord(rng) * 0.05f, coord(rng)});
            if (i % 11 == 0) o.setActive(false);
            all.push_back(&o);
        }
        if (seed % 3 == 0) {  // one far outlier: the grid falls back from its dense table
            GameObject& far = e.createObject("far");
            far.setTag("zombie");
            far.setPosition({5e5f, 0, -5e5f});
        }
        GameObject& parent = e.createObject("leader");
        parent.setPosition({5, 0, 5});
        GameObject& child = e.createObject("point", &parent);
        child.setTag("zombie");
        child.setLocalPosition({1, 0, 0});

        for (int round = 0; round < 40; ++round) {
            NearestQuery q;
            q.point = round % 4 == 0 ? Vec3{static_cast<float>(grid(rng)), 0, static_cast<float>(grid(rng))}
                                     : Vec3{coord(rng) * 1.5f, 0, coord(rng) * 1.5f};
            // Far off one side or corner of everything, as a civilian across town searches a horde.
            if (round % 8 == 5) {
                const float side[][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, 1}, {-1, 1}};
                const auto& d = side[static_cast<size_t>(round / 8 + seed) % std::size(side)];
                q.point = Vec3{d[0] * 150 + coord(rng) * 0.5f, 0, d[1] * 150 + coord(rng) * 0.5f};
            }
            if (round % 3 == 1) q.maxDistanceSquared = 400;
            if (round % 5 == 2) q.exclude = all[static_cast<size_t>(round) % all.size()];
            const std::uint64_t modulus = 2 + static_cast<std::uint64_t>(round % 3);
            if (round % 4 == 3) {
                q.accept = [](GameObject& o, const void* m) { return o.creationIndex() % *static_cast<const std::uint64_t*>(m) == 0; };
                q.context = &modulus;
            }
            EXPECT_EQ(index.nearest("zombie", q), nearestByScan(e, "zombie", q)) << "round " << round;
            // Everything in reach, in creation order: radii from none to past the scene,
            // lattice ones that put objects exactly on the rim.
            const float radii[] = {0.0f, 2.0f, 4.0f, 7.5f, 16.0f, 300.0f, INFINITY};
            const float radius = radii[static_cast<size_t>(round) % std::size(radii)];
            std::vector<GameObject*> got, expected;
            index.within("zombie", q.point, radius, got);
            for (GameObject* o : e.findWithTag("zombie"))
                if (distance(o->position(), q.point) < radius) expected.push_back(o);
            EXPECT_EQ(got, expected) << "round " << round << ", radius " << radius;
            // Things move between searches: the index must notice.
            all[static_cast<size_t>(round * 7) % all.size()]->setPosition({coord(rng), 0, coord(rng)});
            if (round == 20) parent.setPosition({-30, 0, 40});  // moves the child with it
        }
        EXPECT_EQ(index.nearest("nothing", {}), nullptr);
        // Nothing qualifies: every ring out to the farthest object would be empty.
        NearestQuery none;
        none.accept = [](GameObject&, const void*) { return false; };
        EXPECT_EQ(index.nearest("zombie", none), nullptr);
    }
}

TEST(NearestIndex, RebuildsOnlyWhenItsTagChanged) {
    Engine e;
    NearestIndex index(e);
    GameObject& a = e.createObject("a");
    a.setTag("people");
    GameObject& b = e.createObject("b");
    b.setTag("zombie");
    NearestQuery q;
    index.nearest("people", q);
    index.nearest("people", q);
    EXPECT_EQ(index.rebuilds(), 1u);
    b.setPosition({3, 0, 3});  // another tag's object moved
    index.nearest("people", q);
    EXPECT_EQ(index.rebuilds(), 1u);
    a.setPosition({1, 0, 1});
    EXPECT_EQ(index.nearest("people", q), &a);
    EXPECT_EQ(index.rebuilds(), 2u);
}
