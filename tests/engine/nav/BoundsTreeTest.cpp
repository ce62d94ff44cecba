#include <gtest/gtest.h>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/nav/BoundsTree.h"

using namespace engine::nav;

namespace {

// A grid of equal squares, each row a step higher: whole columns and rows share their
// boxes' low corners, the ties that C libraries' sorts order differently.
struct Grid {
    static constexpr int kSide = 5;
    static constexpr float kCs = 0.5f, kCh = 0.25f;
    std::vector<unsigned short> verts, polys;
    std::vector<unsigned char> areas;
    std::vector<unsigned short> flags;
    std::vector<unsigned int> detailMeshes;
    std::vector<float> detailVerts;
    std::vector<unsigned char> detailTris;
    dtNavMeshCreateParams params{};

    explicit Grid(bool withDetail) {
        auto vertex = [&](int x, int z, int row) {
            verts.insert(verts.end(), {static_cast<unsigned short>(x * 4), static_cast<unsigned short>(row * 2),
                                       static_cast<unsigned short>(z * 4)});
            return static_cast<unsigned short>(verts.size() / 3 - 1);
        };
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                const unsigned short corners[4] = {vertex(x, z, z), vertex(x, z + 1, z), vertex(x + 1, z + 1, z),
                                                   vertex(x + 1, z, z)};
                polys.insert(polys.end(), corners, corners + 4);
                polys.insert(polys.end(), 4, 0xffff);
                areas.push_back(1);
                flags.push_back(1);
                detailMeshes.insert(detailMeshes.end(), {static_cast<unsigned int>(detailVerts.size() / 3), 4,
                                                         static_cast<unsigned int>(detailTris.size() / 4), 2});
                for (unsigned short c : corners)
                    detailVerts.insert(detailVerts.end(), {verts[c * 3u] * kCs, verts[c * 3u + 1] * kCh, verts[c * 3u + 2] * kCs});
                detailTris.insert(detailTris.end(), {0, 1, 2, 0, 0, 2, 3, 0});
            }
        params.verts = verts.data();
        params.vertCount = static_cast<int>(verts.size() / 3);
        params.polys = polys.data();
        params.polyAreas = areas.data();
        params.polyFlags = flags.data();
        params.polyCount = kSide * kSide;
        params.nvp = 4;
        if (withDetail) {
            params.detailMeshes = detailMeshes.data();
            params.detailVerts = detailVerts.data();
            params.detailVertsCount = static_cast<int>(detailVerts.size() / 3);
            params.detailTris = detailTris.data();
            params.detailTriCount = static_cast<int>(detailTris.size() / 4);
        }
        params.walkableHeight = 2;
        params.walkableRadius = 0.5f;
        params.walkableClimb = 0.9f;
        params.bmax[0] = params.bmax[2] = kSide * 4 * kCs;
        params.bmax[1] = kSide * 2 * kCh;
        params.cs = kCs;
        params.ch = kCh;
        params.buildBvTree = true;
    }
};

struct Tile {
    unsigned char* data = nullptr;
    int size = 0;
    ~Tile() { dtFree(data); }
};

}  // namespace

// The tree is laid out by Detour's rule with equal keys kept in order, whatever the C
// library's qsort does with them: its leaves come in one order on every platform (glibc's,
// so the native build's games are the ones they were), and queries still find every
// polygon whose box meets theirs, no more.
TEST(BoundsTree, OneLayoutOnEveryPlatformThatStillFindsEveryPolygon) {
    // The leaves as glibc's stable qsort orders them (both ways of making the boxes agree here).
    const std::vector<int> expected = {0, 5, 1, 6, 2, 7, 10, 15, 11, 20, 16, 21, 3, 12, 8, 4, 13, 9, 17, 22, 18, 14, 19, 23, 24};
    for (const bool withDetail : {true, false}) {
        SCOPED_TRACE(withDetail ? "boxes from the detail mesh" : "boxes from the polygons");
        Grid grid(withDetail);
        Tile tile;
        ASSERT_TRUE(dtCreateNavMeshData(&grid.params, &tile.data, &tile.size));
        const std::vector<unsigned char> detours(tile.data, tile.data + tile.size);
        ASSERT_TRUE(layOutBoundsTree(tile.data, tile.size, grid.params));
#ifdef __GLIBC__
        EXPECT_TRUE(std::memcmp(detours.data(), tile.data, detours.size()) == 0) << "not Detour's tree under glibc";
#endif
        dtNavMesh* mesh = dtAllocNavMesh();
        ASSERT_TRUE(mesh && dtStatusSucceed(mesh->init(tile.data, tile.size, 0)));
        const dtMeshTile* t = static_cast<const dtNavMesh*>(mesh)->getTile(0);
        std::vector<int> leaves;
        for (int n = 0; n < t->header->bvNodeCount; ++n)
            if (t->bvTree[n].i >= 0 && leaves.size() < static_cast<size_t>(grid.params.polyCount)) leaves.push_back(t->bvTree[n].i);
        EXPECT_EQ(leaves, expected);

        dtNavMeshQuery* query = dtAllocNavMeshQuery();
        ASSERT_TRUE(query && dtStatusSucceed(query->init(mesh, 64)));
        dtQueryFilter filter;
        struct Box {
            float center[3], half[3];
        };
        const Box boxes[] = {{{1, 0, 1}, {0.5f, 5, 0.5f}},     {{6.2f, 0, 3}, {0.1f, 5, 4}},  {{5, 1, 5}, {20, 20, 20}},
                             {{9.9f, 2, 0.1f}, {0.2f, 5, 0.2f}}, {{4, 0.1f, 4}, {3, 0.05f, 3}}, {{30, 0, 30}, {1, 1, 1}}};
        for (const Box& b : boxes) {
            dtPolyRef found[64];
            int count = 0;
            ASSERT_TRUE(dtStatusSucceed(query->queryPolygons(b.center, b.half, &filter, found, &count, 64)));
            std::set<int> got;
            for (int i = 0; i < count; ++i) got.insert(static_cast<int>(mesh->decodePolyIdPoly(found[i])));
            // What a scan of the leaves' boxes finds, in the tree's own quantised units.
            std::set<int> want;
            const float* o = t->header->bmin;
            const float q = t->header->bvQuantFactor;
            for (int n = 0; n < t->header->bvNodeCount - 1; ++n) {
                const dtBVNode& node = t->bvTree[n];
                if (node.i < 0) continue;
                bool overlaps = true;
                for (int k = 0; k < 3; ++k) {
                    const float lo = std::clamp(b.center[k] - b.half[k], o[k], t->header->bmax[k]) - o[k];
                    const float hi = std::clamp(b.center[k] + b.half[k], o[k], t->header->bmax[k]) - o[k];
                    const auto qlo = static_cast<unsigned short>(static_cast<unsigned short>(q * lo) & 0xfffe);
                    const auto qhi = static_cast<unsigned short>(static_cast<unsigned short>(q * hi + 1) | 1);
                    overlaps &= qlo <= node.bmax[k] && qhi >= node.bmin[k];
                }
                if (overlaps) want.insert(node.i);
            }
            EXPECT_EQ(got, want) << "box at " << b.center[0] << ", " << b.center[2];
        }
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
}
