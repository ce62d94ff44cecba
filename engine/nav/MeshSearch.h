#pragma once

#include <DetourNavMesh.h>

#include <cstdint>
#include <vector>

#include "engine/nav/MeshIslands.h"

class dtNavMeshQuery;
class dtQueryFilter;

namespace engine::nav {

class MeshIslands;

// Searches on the mesh that the agents' placement and destinations share.
struct MeshSearch {
    const dtNavMesh& mesh;
    const dtNavMeshQuery& query;
    const dtQueryFilter& filter;
    const MeshIslands& islands;

    enum class Reach { OnMesh, Redirected, None };
    // Where `target` lands for a walker on island `own` (-1 when unknown), before the
    // straight walk toward it is tried: depends on nothing else, so walkers heading for
    // the same point share it.
    struct Landing {
        Reach reach = Reach::None;
        dtPolyRef ref = 0;
        float point[3] = {};
    };
    Landing landing(const float* target, int own) const;
    // Where a walker standing at `fromPos` on `from` (0 when unknown) should head for
    // `target`: the mesh right at it; else the nearest point of a wider search, preferring
    // polygons the walker can get to, or the wall a straight walk toward the target stops
    // at when that is about as near (a point inside a building next to the walker is
    // reached on this side, not round the block); None when there is no mesh anywhere near.
    Reach destination(dtPolyRef from, const float* fromPos, const float* target, dtPolyRef& ref, float* nearest) const;
    // The same from a landing already found for `target` and the walker's island.
    Reach destination(dtPolyRef from, const float* fromPos, const float* target, const Landing& landing, dtPolyRef& ref,
                      float* nearest) const;
    // The mesh point a body at `position` stands on: just below or beside it first, then
    // farther down (a body lifted by a hop) and around. False when nothing is near.
    bool standingPoint(const float* position, const float* nearHalfExtents, dtPolyRef& ref, float* nearest) const;
    // True when a walker can go from `from` to `to` in a straight line over the mesh.
    bool clearLine(const float* from, const float* to) const;
    // The nearest point of the walkable polygons in a box (on `island` unless it is -1).
    bool nearestIn(const float* center, const float* halfExtents, int island, dtPolyRef& ref, float* nearest) const;
};

// Landings by exact target and island, kept until the mesh changes. A horde hands the
// same few points (its leader and the spots around it) to hundreds of walkers a step,
// and a point off the mesh costs a wide search each time.
class LandingCache {
public:
    void clear();
    const MeshSearch::Landing& find(const MeshSearch& search, const float* target, int own);
    // The landing for a walker standing on the polygon `fromPoly()` returns. That is asked
    // only when the answer depends on the walker's island: a target on the mesh, or with
    // no mesh near at all, lands the same for everyone (and the corridor stays unread).
    template <class FromPoly>
    MeshSearch::Landing forWalker(const MeshSearch& search, const float* target, FromPoly&& fromPoly) {
        // With no island the wide search takes any polygon: if that finds none, no island's does.
        const MeshSearch::Landing any = find(search, target, -1);
        if (any.reach != MeshSearch::Reach::Redirected) return any;
        const int own = search.islands.island(search.mesh, fromPoly());
        return own < 0 ? any : find(search, target, own);
    }

private:
    struct Entry {
        std::uint32_t key[3] = {};
        int own = 0;
        std::uint32_t stamp = 0;  // valid while equal to the cache's
        MeshSearch::Landing landing;
    };
    static constexpr std::uint32_t kSize = 4096;  // a power of two; emptied when half full
    std::vector<Entry> table_;
    std::uint32_t stamp_ = 1;
    std::uint32_t used_ = 0;
};

}  // namespace engine::nav
