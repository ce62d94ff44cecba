#include <gtest/gtest.h>

#include <DetourNavMeshQuery.h>

#include <string>
#include <vector>

#include "BuildingLevel.h"
#include "engine/nav/MeshIslands.h"
#include "engine/nav/MeshSearch.h"
#include "engine/nav/NavWorld.h"

using namespace engine;
using namespace engine::nav;

namespace {

// A plate with a building in it and a second plate beyond a gap: targets land on the
// mesh, are redirected (inside the building, in the gap, off the edge) or have no mesh
// near, and the answer for a target off the mesh depends on the walker's island.
class Landings : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(world.build(buildingLevelGeometry(), {}, NavSettings{}, error)) << error;
        query = dtAllocNavMeshQuery();
        ASSERT_TRUE(query && dtStatusSucceed(query->init(world.navMesh(), 256)));
        islands.build(*world.navMesh());
        ASSERT_GE(islands.count(), 2);
    }
    void TearDown() override { dtFreeNavMeshQuery(query); }
    MeshSearch search() const { return {*world.navMesh(), *query, filter, islands}; }

    NavWorld world;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    MeshIslands islands;
};

void expectSame(const MeshSearch::Landing& got, const MeshSearch::Landing& want, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(got.reach, want.reach);
    EXPECT_EQ(got.ref, want.ref);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(got.point[k], want.point[k]);
}

}  // namespace

// The cache stands in for the search: any target and island, met once or again, after
// the table has filled and been emptied, gives exactly what a fresh search gives.
TEST_F(Landings, TheCacheAnswersAsTheSearchDoesForEveryTargetAndIsland) {
    const MeshSearch s = search();
    std::vector<Vec3> targets;
    // Over both plates, the building and the gap, past the edges, at several heights;
    // with every island, more lookups than the cache holds before it empties.
    for (float x = -30; x <= 30; x += 2.5f)
        for (float z = -30; z <= 50; z += 2.5f)
            for (float y : {0.0f, 3.0f, -9.0f}) targets.push_back({x, y, z});
    ASSERT_GT(targets.size() * static_cast<size_t>(islands.count() + 1), 4096u);
    int reaches[3] = {};
    LandingCache cache;
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < targets.size(); ++i)
            for (int own = -1; own < islands.count(); ++own) {
                // The second round backwards, so hits and misses mix.
                const Vec3 t = targets[round == 0 ? i : targets.size() - 1 - i];
                const float p[3] = {t.x, t.y, t.z};
                const MeshSearch::Landing want = s.landing(p, own);
                ++reaches[static_cast<int>(want.reach)];
                expectSame(cache.find(s, p, own), want,
                           std::to_string(t.x) + ", " + std::to_string(t.y) + ", " + std::to_string(t.z) +
                               " on island " + std::to_string(own));
                if (HasFatalFailure()) return;
            }
    // The table of targets reaches every kind of answer.
    for (int r : reaches) EXPECT_GT(r, 0);
    // A walker's landing, its island looked up only when it matters, is the one for its
    // island: walkers on either plate and one not on the mesh.
    std::vector<dtPolyRef> walkers = {0};
    for (Vec3 at : {Vec3{0, 0, -10}, Vec3{0, 0, 35}}) {
        const float p[3] = {at.x, at.y, at.z}, ext[3] = {1, 2, 1};
        float onMesh[3];
        dtPolyRef ref = 0;
        query->findNearestPoly(p, ext, &filter, &ref, onMesh);
        ASSERT_NE(ref, 0u);
        walkers.push_back(ref);
    }
    ASSERT_NE(islands.island(*world.navMesh(), walkers[1]), islands.island(*world.navMesh(), walkers[2]));
    LandingCache shared;
    for (const Vec3& t : targets)
        for (dtPolyRef from : walkers) {
            const float p[3] = {t.x, t.y, t.z};
            expectSame(shared.forWalker(s, p, [&] { return from; }),
                       s.landing(p, islands.island(*world.navMesh(), from)),
                       std::to_string(t.x) + ", " + std::to_string(t.y) + ", " + std::to_string(t.z) + " from " +
                           std::to_string(from));
            if (HasFatalFailure()) return;
        }
    // A cleared cache answers again, from scratch.
    cache.clear();
    const float p[3] = {0, 0, 0.4f};
    expectSame(cache.find(s, p, 0), s.landing(p, 0), "after clear");
}

// The walker's own walk toward a redirected target is still its own: two walkers on
// either side of the building, sharing one landing, end at their own faces.
TEST_F(Landings, WalkersSharingALandingStillStopAtTheirOwnSideOfAWall) {
    const MeshSearch s = search();
    LandingCache cache;
    const float target[3] = {0, 0, 0.4f};
    for (float side : {-10.0f, 10.0f}) {
        const float from[3] = {0, 0, side};
        dtPolyRef fromRef = 0;
        float onMesh[3];
        const float ext[3] = {1, 2, 1};
        query->findNearestPoly(from, ext, &filter, &fromRef, onMesh);
        ASSERT_NE(fromRef, 0u);
        const MeshSearch::Landing& l = cache.find(s, target, islands.island(*world.navMesh(), fromRef));
        dtPolyRef viaCache = 0, direct = 0;
        float a[3], b[3];
        const auto reachA = s.destination(fromRef, onMesh, target, l, viaCache, a);
        const auto reachB = s.destination(fromRef, onMesh, target, direct, b);
        EXPECT_EQ(reachA, MeshSearch::Reach::Redirected);
        EXPECT_EQ(reachA, reachB);
        EXPECT_EQ(viaCache, direct);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(a[k], b[k]);
        // On the walker's side of the building (its faces are at about +-3.7).
        EXPECT_NEAR(a[2], side < 0 ? -3.7f : 3.7f, 0.5f);
    }
}

// Spawners draw anywhere and ask for the main island: a draw over the far plate or in
// the gap next to it comes down on the big plate, a draw on it stays where it is.
TEST_F(Landings, TheMainIslandIsTheBigPlateAndItsNearestPointIsOnIt) {
    const int main = islands.largest();
    ASSERT_GE(main, 0);
    struct Case {
        const char* what;
        Vec3 draw;
        bool movesOff;  // closestPoint itself lands on another island
    } cases[] = {
        {"in the gap beside the far plate", {0, 0, 28.5f}, true},
        {"on the far plate", {0, 0, 35}, true},
        {"on the big plate", {12, 0, -9}, false},
        {"beside the building", {5, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 plain = world.closestPoint(c.draw), onMain = world.closestPointOnMainIsland(c.draw);
        auto islandOf = [&](Vec3 p) {
            const float at[3] = {p.x, p.y, p.z}, ext[3] = {0.1f, 0.5f, 0.1f};
            dtPolyRef ref = 0;
            float nearest[3];
            query->findNearestPoly(at, ext, &filter, &ref, nearest);
            return islands.island(*world.navMesh(), ref);
        };
        EXPECT_EQ(islandOf(plain) != main, c.movesOff);
        EXPECT_EQ(islandOf(onMain), main);
        if (!c.movesOff) {
            EXPECT_EQ(onMain, plain);
        }
        EXPECT_LT(onMain.y, 0.5f);
    }
}
