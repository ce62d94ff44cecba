#pragma once

struct dtNavMeshCreateParams;

namespace engine::nav {

// Detour sorts the polygons of a tile's bounding-volume tree with the C library's qsort,
// and C libraries order equal keys differently (glibc's merge sort keeps them in order,
// musl's does not). Queries walk the tree in its order and keep the first of equally
// near polygons, so the same mesh placed agents on other polygons in the browser. This
// lays the tree of a tile that dtCreateNavMeshData packed out again, by Detour's own
// rule with a stable sort: glibc's result, on every platform. False when the tile holds
// no tree or is not laid out as Detour lays it.
bool layOutBoundsTree(unsigned char* tile, int size, const dtNavMeshCreateParams& params);

}  // namespace engine::nav
