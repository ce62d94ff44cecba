#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/nav/BoundsTree.h"
#include "engine/nav/NavWorldRecords.h"

// Building the mesh: the level's static geometry, Recast's voxel passes, Detour's
// mesh with the off-mesh links, the crowd and its avoidance settings.

namespace engine::nav {

using namespace internal;

namespace {

// Detour's query filter looks up a cost by area number, so links can be priced apart from the
// ground.
constexpr unsigned char kGroundArea = 0;
constexpr unsigned char kLinkArea = 1;

// Deleter made from a Recast free function, so an early return in build releases what was
// allocated up to then.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

}  // namespace

// ---------------------------------------------------------------------------------------
// Geometry

void StaticGeometry::addQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    // Recast walks on the side where (b - a) x (c - a) points.
    bool up = cross(b - a, c - a).y >= 0;
    // The second order swaps two corners of both triangles, which turns a downward quad up. For
    // corners (-1,0,-1), (-1,0,1), (1,0,1) the edges are (0,0,2) and (2,0,2), the cross product's
    // y is 4 and the given order stays.
    if (up)
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
        triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

void StaticGeometry::addGround(Vec3 center, float halfX, float halfZ) {
    addQuad(center + Vec3{-halfX, 0, -halfZ}, center + Vec3{-halfX, 0, halfZ},
            center + Vec3{halfX, 0, halfZ}, center + Vec3{halfX, 0, -halfZ});
}

// h holds half sizes. The faces share no vertices, so a box adds 24 vertices and 12 triangles,
// plus one footprint that build uses to keep agents off and out of it.
void StaticGeometry::addBox(Vec3 center, Vec3 h, Quat rotation) {
    auto corner = [&](float sx, float sy, float sz) {
        return center + rotation * Vec3{sx * h.x, sy * h.y, sz * h.z};
    };
    Volume v{{corner(-1, -1, -1), corner(-1, -1, 1), corner(1, -1, 1), corner(1, -1, -1)}, center.y - h.y, center.y + h.y};
    volumes.push_back(v);
    // Each face: four corners, then the outward direction it must face.
    const float faces[6][4][3] = {
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
        {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}},
        {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
        {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}},
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
    };
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        Vec3 p[4];
        for (int i = 0; i < 4; ++i) p[i] = corner(faces[f][i][0], faces[f][i][1], faces[f][i][2]);
        Vec3 outward = rotation * normals[f];
        int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {p[0], p[1], p[2], p[3]});
        // With half sizes of 1 and no rotation, the first face has edges (0,2,0) and (0,2,2);
        // their cross product (4,0,0) has a dot of 4 with (1,0,0), so the listed order is kept.
        // Winding matters because Recast takes the slope from it: a top face wound downward would
        // not count as walkable.
        if (dot(cross(p[1] - p[0], p[2] - p[0]), outward) >= 0)
            triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else
            triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
}


// ---------------------------------------------------------------------------------------
// Build

bool NavWorld::build(const StaticGeometry& geometry, const std::vector<OffMeshLink>& links,
                     const NavSettings& s, std::string& error) {
    clear();
    auto fail = [&](const std::string& message) {
        error = "navigation mesh: " + message;
        clear();
        return false;
    };

    const int nverts = static_cast<int>(geometry.vertices.size());
    const int nidx = static_cast<int>(geometry.triangles.size());
    if (nidx == 0) return fail("the level geometry has no triangles");
    if (nidx % 3 != 0)
        return fail("triangle index count " + std::to_string(nidx) + " is not a multiple of 3");
    for (int i = 0; i < nidx; ++i) {
        int v = geometry.triangles[i];
        if (v < 0 || v >= nverts)
            return fail("triangle " + std::to_string(i / 3) + " uses vertex " + std::to_string(v) +
                        " but there are " + std::to_string(nverts) + " vertices");
    }
    for (int i = 0; i < nverts; ++i)
        if (!finite(geometry.vertices[i])) return fail("vertex " + std::to_string(i) + " is not finite");
    if (!(s.cellSize > 0) || !(s.cellHeight > 0)) return fail("cellSize and cellHeight must be positive");
    if (!(s.agentHeight > 0) || !(s.agentRadius >= 0) || !(s.agentMaxClimb >= 0))
        return fail("agentHeight must be positive, agentRadius and agentMaxClimb not negative");
    if (!(s.agentMaxSlope >= 0 && s.agentMaxSlope < 90)) return fail("agentMaxSlope must be in [0, 90)");
    if (s.maxAgents < 1 || s.maxAgents > 65535) return fail("maxAgents must be in [1, 65535]");
    if (!(s.maxAgentRadius > 0)) return fail("maxAgentRadius must be positive");
    for (size_t i = 0; i < links.size(); ++i)
        if (!finite(links[i].start) || !finite(links[i].end) || !(links[i].radius > 0))
            return fail("off-mesh link " + std::to_string(i) + " needs finite ends and a positive radius");

    std::vector<float> verts(static_cast<size_t>(nverts) * 3);
    for (int i = 0; i < nverts; ++i) {
        verts[i * 3] = geometry.vertices[i].x;
        verts[i * 3 + 1] = geometry.vertices[i].y;
        verts[i * 3 + 2] = geometry.vertices[i].z;
    }
    const int ntris = nidx / 3;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width < 1 || cfg.height < 1) return fail("the level geometry has no extent on the ground plane");
    if (static_cast<long long>(cfg.width) * cfg.height > 4096LL * 4096LL)
        return fail("the level is " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                    " cells, too large for one tile; raise cellSize");

    rcContext ctx(false);
    Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("out of memory for the height field");
    std::vector<unsigned char> areas(ntris, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, geometry.triangles.data(),
                            ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, geometry.triangles.data(), areas.data(), ntris,
                              *solid, cfg.walkableClimb))
        return fail("could not rasterize the level geometry");
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("could not build the compact height field");
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("could not erode by the agent radius");
    for (const StaticGeometry::Volume& v : geometry.volumes) {
        if (v.maxY - v.minY <= s.agentMaxClimb) continue;  // kerbs and slabs stay walkable
        float poly[12];
        for (int i = 0; i < 4; ++i) {
            poly[i * 3] = v.corners[i].x;
            poly[i * 3 + 1] = v.minY;
            poly[i * 3 + 2] = v.corners[i].z;
        }
        rcMarkConvexPolyArea(&ctx, poly, 4, v.minY - 0.1f, v.maxY + 0.5f, RC_NULL_AREA, *chf);
    }
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("could not build the distance field");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("could not build regions");

    Owned<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return fail("could not trace contours");
    if (contours->nconts == 0) return fail("the level geometry has no walkable surface");
    Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh))
        return fail("could not build polygons");
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                                         *dmesh))
        return fail("could not build the height detail");
    if (pmesh->npolys == 0) return fail("the level geometry has no walkable surface");
    if (pmesh->nverts >= 0xffff) return fail("too many vertices for one tile; raise cellSize");

    for (int i = 0; i < pmesh->npolys; ++i) {
        // The default query filter skips polygons without flags.
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
        pmesh->areas[i] = kGroundArea;
    }

    const int nlinks = static_cast<int>(links.size());
    std::vector<float> linkVerts(nlinks * 6), linkRad(nlinks);
    std::vector<unsigned short> linkFlags(nlinks, kWalkFlag | kLinkFlag);
    std::vector<unsigned char> linkAreas(nlinks, kLinkArea), linkDir(nlinks);
    std::vector<unsigned int> linkIds(nlinks);
    for (int i = 0; i < nlinks; ++i) {
        const OffMeshLink& l = links[i];
        const float v[6] = {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z};
        std::memcpy(&linkVerts[i * 6], v, sizeof v);
        linkRad[i] = l.radius;
        linkDir[i] = l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0;
        linkIds[i] = static_cast<unsigned int>(i);
    }

    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.offMeshConVerts = linkVerts.data();
    p.offMeshConRad = linkRad.data();
    p.offMeshConFlags = linkFlags.data();
    p.offMeshConAreas = linkAreas.data();
    p.offMeshConDir = linkDir.data();
    p.offMeshConUserID = linkIds.data();
    p.offMeshConCount = nlinks;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return fail("could not pack the mesh data");
    if (!layOutBoundsTree(data, size, p)) {
        dtFree(data);
        return fail("could not lay out the mesh's bounds tree");
    }

    auto detour = std::make_unique<Detour>();
    detour->mesh = dtAllocNavMesh();
    if (!detour->mesh || dtStatusFailed(detour->mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return fail("could not initialise the mesh");
    }
    detour->query = dtAllocNavMeshQuery();
    if (!detour->query || dtStatusFailed(detour->query->init(detour->mesh, kQueryNodes)))
        return fail("could not initialise the mesh query");
    detour->crowd = std::make_unique<Crowd>();
    if (!detour->crowd->init(s.maxAgents, s.maxAgentRadius, detour->mesh))
        return fail("could not initialise the crowd for " + std::to_string(s.maxAgents) + " agents");

    dtObstacleAvoidanceParams avoid = *detour->crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveRings = 2;
    switch (s.avoidance) {
        case Avoidance::None:
        case Avoidance::Low: avoid.adaptiveDivs = 5; avoid.adaptiveDepth = 1; break;
        case Avoidance::Medium: avoid.adaptiveDivs = 5; avoid.adaptiveDepth = 2; break;
        case Avoidance::High: avoid.adaptiveDivs = 7; avoid.adaptiveDepth = 3; break;
    }
    detour->crowd->setObstacleAvoidanceParams(0, &avoid);
    detour->crowd->setCornerReuse(s.reuseCorners);

    // A link that touches no polygon is a level mistake worth seeing, not a failed load.
    for (int i = 0; i < nlinks; ++i) {
        for (Vec3 end : {links[i].start, links[i].end}) {
            const float ext[3] = {links[i].radius, s.agentMaxClimb + s.cellHeight, links[i].radius};
            dtPolyRef ref = 0;
            float nearest[3];
            detour->query->findNearestPoly(F3(end), ext, detour->filter(), &ref, nearest);
            // Detour attaches an end only within the radius on the ground plane.
            if (!ref || dist2D(nearest, end) > links[i].radius) {
                log::warning("navigation mesh: off-mesh link " + std::to_string(i) +
                             " has an end with no walkable surface within its radius");
                break;
            }
        }
    }

    dt_ = std::move(detour);
    islands_.build(*dt_->mesh);
    planners_.push_back(std::make_unique<Planner>());
    planners_[0]->query = dt_->query;
    settings_ = s;
    crowdToId_.assign(static_cast<size_t>(dt_->crowd->getAgentCount()), -1);
    error.clear();
    return true;
}

}  // namespace engine::nav
