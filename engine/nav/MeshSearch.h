#pragma once

#include <DetourNavMesh.h>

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
    // Where a walker standing at `fromPos` on `from` (0 when unknown) should head for
    // `target`: the mesh right at it; else the nearest point of a wider search, preferring
    // polygons the walker can get to, or the wall a straight walk toward the target stops
    // at when that is about as near (a point inside a building next to the walker is
    // reached on this side, not round the block); None when there is no mesh anywhere near.
    Reach destination(dtPolyRef from, const float* fromPos, const float* target, dtPolyRef& ref, float* nearest) const;
    // The mesh point a body at `position` stands on: just below or beside it first, then
    // farther down (a body lifted by a hop) and around. False when nothing is near.
    bool standingPoint(const float* position, const float* nearHalfExtents, dtPolyRef& ref, float* nearest) const;
    // True when a walker can go from `from` to `to` in a straight line over the mesh.
    bool clearLine(const float* from, const float* to) const;
    // The nearest point of the walkable polygons in a box (on `island` unless it is -1).
    bool nearestIn(const float* center, const float* halfExtents, int island, dtPolyRef& ref, float* nearest) const;
};

}  // namespace engine::nav
