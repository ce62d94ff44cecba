#include "engine/nav/NavWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathQueue.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Workers.h"
#include "engine/nav/Crowd.h"
#include "engine/nav/MeshSearch.h"

namespace engine::nav {

namespace {

constexpr unsigned short kWalkFlag = 1;
constexpr unsigned char kGroundArea = 0;
constexpr unsigned char kLinkArea = 1;
// Detour starts its own link animation when the link's corner is this many radii away;
// we take the agent out one step before that.
constexpr float kLinkTriggerRadii = 2.25f;
constexpr float kLinkTriggerMargin = 0.1f;
// A nudged path end may lie this much farther from the asked-for point than the
// planned one did before we call the target unreachable by walking and plan again.
constexpr float kRetargetSlack = 0.25f;
// A stopped agent walks on only once its destination is this much past its stopping
// distance, so a jittering target does not start and stop it every step.
constexpr float kStopHysteresis = 0.25f;
constexpr int kSettleGrain = 256;  // agents per task after the crowd update: a few reads each
constexpr int kRequestGrain = 64;   // agents per task applying destinations: a nudge or a plan each
constexpr int kQueryNodes = 2048;   // the search nodes of every query the world makes
const float kTargetExtents[3] = {2.0f, 4.0f, 2.0f};
const float kFarExtents[3] = {20.0f, 50.0f, 20.0f};

struct F3 {
    float v[3];
    explicit F3(Vec3 p) : v{p.x, p.y, p.z} {}
    operator const float*() const { return v; }
    operator float*() { return v; }
};
Vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }
float dist2DSqr(const float* a, Vec3 b) {
    float dx = a[0] - b.x, dz = a[2] - b.z;
    return dx * dx + dz * dz;
}
float dist2D(const float* a, Vec3 b) { return std::sqrt(dist2DSqr(a, b)); }

template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Geometry

void StaticGeometry::addQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    // Recast walks on the side where (b - a) x (c - a) points.
    bool up = cross(b - a, c - a).y >= 0;
    if (up)
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
        triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

void StaticGeometry::addGround(Vec3 center, float halfX, float halfZ) {
    addQuad(center + Vec3{-halfX, 0, -halfZ}, center + Vec3{-halfX, 0, halfZ},
            center + Vec3{halfX, 0, halfZ}, center + Vec3{halfX, 0, -halfZ});
}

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
        if (dot(cross(p[1] - p[0], p[2] - p[0]), outward) >= 0)
            triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else
            triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
}

// ---------------------------------------------------------------------------------------
// Detour objects and agent records

struct NavWorld::Detour {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    std::unique_ptr<Crowd> crowd;
    ~Detour() {
        crowd.reset();
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    const dtQueryFilter* filter() const { return crowd->getFilter(0); }
};

struct NavWorld::Agent {
    AgentId id = -1;
    bool alive = false;
    int slot = -1;  // crowd index, -1 while out of the crowd
    AgentParams params;

    bool hasDestination = false;
    Vec3 destination;
    // What the crowd is steering for, as asked (before snapping to the mesh).
    bool hasRequest = false;
    Vec3 requested;
    // Horizontal gap between the asked point and the path's end, measured on the first
    // nudge after a plan; a partial path to an unreachable point keeps a large gap.
    float planGap = -1;
    bool pendingRetarget = false;
    bool stopped = false;
    // The last plan went to the nearest reachable point, not to the asked one.
    bool redirected = false;

    Detail detail = Detail::Near;
    LinkState link = LinkState::None;
    bool reachedLinkStart = false;
    bool completeAsked = false;
    Vec3 pos, vel, linkStart, linkEnd;
    // The corridor beyond the link, so the agent walks on without a new search.
    std::vector<dtPolyRef> path;
    float pathTarget[3] = {};
    dtPolyRef targetRef = 0;
    float targetPos[3] = {};
};

struct NavWorld::Planner {
    dtNavMeshQuery* query = nullptr;
    bool ownsQuery = false;  // the first planner uses the world's own
    LandingCache landings;
    Counts counts;  // until added to the world's
    Planner() = default;
    Planner(const Planner&) = delete;
    Planner& operator=(const Planner&) = delete;
    ~Planner() {
        if (ownsQuery) dtFreeNavMeshQuery(query);
    }
};

NavWorld::NavWorld() = default;
NavWorld::~NavWorld() = default;

void NavWorld::clear() {
    planners_.clear();  // their queries are on the mesh
    requests_.clear();
    dt_.reset();
    agents_.clear();
    freeIds_.clear();
    crowdToId_.clear();
    busySlots_.clear();
    onLink_.clear();
    needsMain_.clear();
    liveAgents_ = 0;
    farAgents_ = 0;
    counts_ = {};
    islands_.clear();
}

bool NavWorld::isBuilt() const { return dt_ != nullptr; }
dtNavMesh* NavWorld::navMesh() const { return dt_ ? dt_->mesh : nullptr; }

void NavWorld::agentIds(std::vector<AgentId>& out) const {
    flush();
    out.clear();
    for (const Agent& a : agents_)
        if (a.alive) out.push_back(a.id);
}

void NavWorld::avoidanceParams(dtObstacleAvoidanceParams& out) const {
    if (dt_) out = *dt_->crowd->getObstacleAvoidanceParams(0);
}

int NavWorld::polygonCount() const {
    if (!dt_) return 0;
    const dtNavMesh* mesh = dt_->mesh;
    const dtMeshTile* tile = mesh->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

NavWorld::Agent* NavWorld::find(AgentId id) {
    if (id < 0 || id >= static_cast<int>(agents_.size()) || !agents_[id].alive) return nullptr;
    return &agents_[id];
}
const NavWorld::Agent* NavWorld::find(AgentId id) const {
    if (id < 0 || id >= static_cast<int>(agents_.size()) || !agents_[id].alive) return nullptr;
    return &agents_[id];
}
bool NavWorld::isValid(AgentId id) const { return find(id) != nullptr; }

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
    std::vector<unsigned short> linkFlags(nlinks, kWalkFlag);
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
    crowdToId_.assign(s.maxAgents, -1);
    error.clear();
    return true;
}

Vec3 NavWorld::closestPoint(Vec3 point) const {
    if (!dt_) return point;
    for (const float* ext : {kTargetExtents, kFarExtents}) {
        dtPolyRef ref = 0;
        float nearest[3];
        dt_->query->findNearestPoly(F3(point), ext, dt_->filter(), &ref, nearest);
        if (ref) return toVec(nearest);
    }
    return point;
}

MeshSearch NavWorld::search() const { return search(*dt_->query); }
MeshSearch NavWorld::search(const dtNavMeshQuery& query) const {
    return {*dt_->mesh, query, *dt_->filter(), islands_};
}

bool NavWorld::clearLine(Vec3 from, Vec3 to) const { return dt_ && search().clearLine(F3(from), F3(to)); }

Vec3 NavWorld::moveAlongSurface(Vec3 from, Vec3 to) const {
    if (!dt_) return to;
    dtPolyRef startRef = 0;
    float s[3];
    dt_->query->findNearestPoly(F3(from), kTargetExtents, dt_->filter(), &startRef, s);
    if (!startRef) return closestPoint(to);
    constexpr int kMaxVisited = 16;
    dtPolyRef visited[kMaxVisited];
    int count = 0;
    float result[3];
    if (dtStatusFailed(dt_->query->moveAlongSurface(startRef, s, F3(to), dt_->filter(), result, visited, &count, kMaxVisited)))
        return from;
    return toVec(result);
}

void NavWorld::findPath(Vec3 start, Vec3 end, std::vector<Vec3>& corners, int maxCorners) const {
    corners.clear();
    if (!dt_ || maxCorners < 2) return;
    dtPolyRef startRef = 0, endRef = 0;
    float s[3], e[3];
    dt_->query->findNearestPoly(F3(start), kFarExtents, dt_->filter(), &startRef, s);
    dt_->query->findNearestPoly(F3(end), kFarExtents, dt_->filter(), &endRef, e);
    if (!startRef || !endRef) return;
    constexpr int kMaxPolys = 256;
    dtPolyRef polys[kMaxPolys];
    int polyCount = 0;
    dt_->query->findPath(startRef, endRef, s, e, dt_->filter(), polys, &polyCount, kMaxPolys);
    if (polyCount == 0) return;
    float target[3] = {e[0], e[1], e[2]};
    // A partial path ends where the mesh allows: aim the straight path at that end.
    if (polys[polyCount - 1] != endRef) dt_->query->closestPointOnPoly(polys[polyCount - 1], e, target, nullptr);
    std::vector<float> pts(static_cast<size_t>(maxCorners) * 3);
    int count = 0;
    dt_->query->findStraightPath(s, target, polys, polyCount, pts.data(), nullptr, nullptr, &count, maxCorners);
    for (int i = 0; i < count; ++i) corners.push_back({pts[static_cast<size_t>(i) * 3], pts[static_cast<size_t>(i) * 3 + 1], pts[static_cast<size_t>(i) * 3 + 2]});
}

// ---------------------------------------------------------------------------------------
// Agents

void NavWorld::crowdParams(const AgentParams& in, dtCrowdAgentParams& out) const {
    out = dtCrowdAgentParams{};
    out.radius = std::clamp(in.radius, 0.0f, settings_.maxAgentRadius);
    out.height = std::max(in.height, 0.01f);
    out.maxAcceleration = std::max(in.acceleration, 0.0f);
    out.maxSpeed = std::max(in.speed, 0.0f);
    out.collisionQueryRange = out.radius * 12.0f;
    out.pathOptimizationRange = out.radius * 30.0f;
    out.separationWeight = 2.0f;
    out.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                      DT_CROWD_SEPARATION;
    if (settings_.avoidance != Avoidance::None) out.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    out.obstacleAvoidanceType = 0;
    out.queryFilterType = 0;
}

AgentId NavWorld::addAgent(Vec3 position, const AgentParams& params) {
    flush();
    if (!dt_ || !finite(position)) return -1;
    dtPolyRef ref = 0;
    float nearest[3];
    if (!search().standingPoint(F3(position), dt_->crowd->getQueryHalfExtents(), ref, nearest)) return -1;
    position = toVec(nearest);

    AgentId id;
    if (!freeIds_.empty()) {
        id = freeIds_.back();
        freeIds_.pop_back();
    } else {
        id = static_cast<AgentId>(agents_.size());
        agents_.emplace_back();
        onLink_.push_back(0);
    }
    Agent& a = agents_[id];
    a = Agent{};
    a.id = id;
    a.alive = true;
    a.params = params;
    if (!insertAt(a, position)) {
        a.alive = false;
        freeIds_.push_back(id);
        return -1;
    }
    ++liveAgents_;
    return id;
}

bool NavWorld::insertAt(Agent& a, Vec3 position) {
    dtCrowdAgentParams cp;
    crowdParams(a.params, cp);
    int slot = dt_->crowd->addAgent(F3(position), &cp);
    if (slot < 0) return false;
    dtCrowdAgent* ag = dt_->crowd->getEditableAgent(slot);
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
        dt_->crowd->removeAgent(slot);
        return false;
    }
    a.slot = slot;
    crowdToId_[slot] = a.id;
    dt_->crowd->setDetail(slot, a.detail);
    setLink(a, LinkState::None);
    a.completeAsked = false;
    a.vel = {};
    if (a.hasDestination && !a.stopped) {
        bool keepPath = !a.path.empty() && ag->corridor.getFirstPoly() == a.path.front() && a.hasRequest &&
                        distanceSquared(a.destination, a.requested) <=
                            settings_.retargetDistance * settings_.retargetDistance;
        if (keepPath) {
            ag->corridor.setCorridor(a.pathTarget, a.path.data(), static_cast<int>(a.path.size()));
            ag->targetRef = a.targetRef;
            dtVcopy(ag->targetPos, a.targetPos);
            ag->targetState = DT_CROWDAGENT_TARGET_VALID;
            ag->targetReplan = false;
            ag->targetReplanTime = 0;
            ag->targetPathqRef = DT_PATHQ_INVALID;
            a.pendingRetarget = !(a.destination == a.requested);
        } else {
            plan(a, a.destination);
        }
    } else if (a.stopped) {
        dt_->crowd->requestMoveVelocity(slot, F3(Vec3{}));
    }
    a.path.clear();
    return true;
}

void NavWorld::leaveCrowd(Agent& a) {
    if (a.slot < 0) return;
    if (dt_->crowd->getAgent(a.slot)->state == DT_CROWDAGENT_STATE_OFFMESH) {
        // Detour keeps animating a slot by index even once it is free; let it finish.
        busySlots_.push_back(a.slot);
    } else {
        dt_->crowd->removeAgent(a.slot);
    }
    crowdToId_[a.slot] = -1;
    a.slot = -1;
}

void NavWorld::removeAgent(AgentId id) {
    flush();
    Agent* a = find(id);
    if (!a) return;
    leaveCrowd(*a);
    if (a->detail == Detail::Far) --farAgents_;
    *a = Agent{};
    onLink_[static_cast<size_t>(id)] = 0;
    freeIds_.push_back(id);
    --liveAgents_;
}

void NavWorld::plan(Agent& a, Vec3 target) {
    Planner& p = planner(0);
    plan(a, target, p, nullptr);
    addCounts(p);
}

void NavWorld::retarget(Agent& a, Vec3 target) {
    Planner& p = planner(0);
    retarget(a, target, p, nullptr);
    addCounts(p);
}

void NavWorld::addCounts(Planner& p) { counts_ += std::exchange(p.counts, {}); }

void NavWorld::plan(Agent& a, Vec3 target, Planner& p, bool* queue) {
    a.requested = target;
    a.hasRequest = true;
    a.pendingRetarget = false;
    a.stopped = false;
    a.planGap = -1;
    dtPolyRef ref = 0;
    float nearest[3];
    const dtCrowdAgent* ag = dt_->crowd->getAgent(a.slot);
    const MeshSearch s = search(*p.query);
    const F3 t(target);
    // Where the agent stands matters only for a target it may not reach; most land the
    // same for everyone, and its corridor is not read for them.
    dtPolyRef from = 0;
    const MeshSearch::Landing landing = p.landings.forWalker(s, t, [&] { return from = ag->corridor.getFirstPoly(); });
    const MeshSearch::Reach reach = s.destination(from, ag->npos, t, landing, ref, nearest);
    a.redirected = reach == MeshSearch::Reach::Redirected;
    if (reach == MeshSearch::Reach::None) {
        // Nowhere to walk to: stand still rather than keep the old path.
        ++p.counts.refused;
        a.hasRequest = false;
        dt_->crowd->requestMoveVelocity(a.slot, F3(Vec3{}));
        return;
    }
    if (a.redirected) ++p.counts.redirected;
    if (!queue) dt_->crowd->requestMoveTarget(a.slot, ref, nearest);
    else if (dt_->crowd->setMoveTarget(a.slot, ref, nearest)) *queue = true;
    ++p.counts.replans;
}

void NavWorld::retarget(Agent& a, Vec3 target, Planner& p, bool* queue) {
    dtCrowdAgent* ag = dt_->crowd->getEditableAgent(a.slot);
    if (a.planGap < 0) a.planGap = dist2D(ag->corridor.getTarget(), a.requested);
    // Slides the path's end over the surface, extending or trimming the corridor at its
    // far end; it stops at walls, which is how a target behind one shows.
    if (!ag->corridor.moveTargetPosition(F3(target), p.query, dt_->filter())) {
        plan(a, target, p, queue);
        return;
    }
    const float* end = ag->corridor.getTarget();
    if (dist2D(end, target) > a.planGap + kRetargetSlack) {
        plan(a, target, p, queue);
        return;
    }
    ag->targetRef = ag->corridor.getLastPoly();
    dtVcopy(ag->targetPos, end);
    a.requested = target;
    a.pendingRetarget = false;
    ++p.counts.retargets;
}

void NavWorld::setDestination(AgentId id, Vec3 target) { requests_.push_back({id, target}); }

void NavWorld::preparePlanners() {
    while (static_cast<int>(planners_.size()) < workerCount()) {
        auto p = std::make_unique<Planner>();
        p->query = dtAllocNavMeshQuery();
        p->ownsQuery = true;
        if (!p->query || dtStatusFailed(p->query->init(dt_->mesh, kQueryNodes))) return;
        planners_.push_back(std::move(p));
    }
}

void NavWorld::applyRequests() {
    const size_t n = requests_.size();
    if (!dt_) {
        requests_.clear();
        return;
    }
    // Each agent's requests chained in call order. An agent's plans and nudges touch only
    // that agent, the mesh and the planner's own cache, so the chains run on the workers;
    // the crowd's search queue, which they share, is joined afterwards in call order.
    requestNext_.assign(n, -1);
    requestQueues_.assign(n, 0);
    requestHeads_.clear();
    if (requestTail_.size() < agents_.size()) requestTail_.resize(agents_.size(), -1);
    for (size_t r = 0; r < n; ++r) {
        const Request& q = requests_[r];
        if (!find(q.id) || !finite(q.target)) continue;
        int& tail = requestTail_[static_cast<size_t>(q.id)];
        if (tail < 0) requestHeads_.push_back(static_cast<int>(r));
        else requestNext_[static_cast<size_t>(tail)] = static_cast<int>(r);
        tail = static_cast<int>(r);
    }
    for (int h : requestHeads_) requestTail_[static_cast<size_t>(requests_[static_cast<size_t>(h)].id)] = -1;
    preparePlanners();
    const int chains = static_cast<int>(requestHeads_.size());
    parallelForPerWorker(chains, kRequestGrain, static_cast<int>(planners_.size()), [&](int b, int e, int w) {
        Planner& p = planner(w);
        for (int k = b; k < e; ++k)
            for (int r = requestHeads_[static_cast<size_t>(k)]; r >= 0; r = requestNext_[static_cast<size_t>(r)]) {
                const Request& q = requests_[static_cast<size_t>(r)];
                bool queue = false;
                applyDestination(agents_[static_cast<size_t>(q.id)], q.target, p, queue);
                requestQueues_[static_cast<size_t>(r)] = queue;
            }
    });
    for (size_t r = 0; r < n; ++r)
        if (requestQueues_[r]) dt_->crowd->enqueue(agents_[static_cast<size_t>(requests_[r].id)].slot);
    for (auto& p : planners_) addCounts(*p);
    requests_.clear();
}

void NavWorld::applyDestination(Agent& a, Vec3 target, Planner& p, bool& queue) {
    a.destination = target;
    a.hasDestination = true;
    if (a.slot < 0) return;  // taken up when it comes back from its link

    const dtCrowdAgent* ag = dt_->crowd->getAgent(a.slot);
    if (a.stopped) {
        float resume = a.params.stoppingDistance + kStopHysteresis;
        if (dist2DSqr(ag->npos, target) <= resume * resume) return;
        // It already came as near as the mesh allows to a point off the mesh.
        if (a.redirected && a.hasRequest &&
            distanceSquared(target, a.requested) <= settings_.retargetDistance * settings_.retargetDistance)
            return;
        plan(a, target, p, &queue);
        return;
    }
    if (a.hasRequest) {
        float d2 = distanceSquared(target, a.requested);
        if (d2 < 1e-10f) return;
        if (d2 <= settings_.retargetDistance * settings_.retargetDistance) {
            switch (ag->targetState) {
                case DT_CROWDAGENT_TARGET_VALID:
                    if (a.link == LinkState::None) retarget(a, target, p, &queue);
                    else a.pendingRetarget = true;
                    return;
                case DT_CROWDAGENT_TARGET_REQUESTING:
                case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
                case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
                    a.pendingRetarget = true;
                    return;
                default: break;
            }
        }
    }
    plan(a, target, p, &queue);
}

void NavWorld::clearDestination(AgentId id) {
    flush();
    Agent* a = find(id);
    if (!a) return;
    a->hasDestination = false;
    a->hasRequest = false;
    a->pendingRetarget = false;
    a->stopped = false;
    if (a->slot >= 0) dt_->crowd->requestMoveVelocity(a->slot, F3(Vec3{}));
}

void NavWorld::stop(Agent& a) {
    dt_->crowd->requestMoveVelocity(a.slot, F3(Vec3{}));
    a.stopped = true;
    a.pendingRetarget = false;
}

void NavWorld::setParams(AgentId id, const AgentParams& params) {
    flush();
    Agent* a = find(id);
    if (!a) return;
    a->params = params;
    if (a->slot >= 0) {
        dtCrowdAgentParams cp;
        crowdParams(params, cp);
        dt_->crowd->updateAgentParameters(a->slot, &cp);
    }
}

AgentParams NavWorld::params(AgentId id) const {
    flush();
    const Agent* a = find(id);
    return a ? a->params : AgentParams{};
}

void NavWorld::setSpeed(AgentId id, float speed) {
    flush();
    Agent* a = find(id);
    if (!a) return;
    AgentParams p = a->params;
    p.speed = speed;
    setParams(id, p);
}

Vec3 NavWorld::position(AgentId id) const {
    flush();
    const Agent* a = find(id);
    if (!a) return {};
    return a->slot >= 0 ? toVec(dt_->crowd->getAgent(a->slot)->npos) : a->pos;
}

Vec3 NavWorld::velocity(AgentId id) const {
    flush();
    const Agent* a = find(id);
    if (!a) return {};
    return a->slot >= 0 ? toVec(dt_->crowd->getAgent(a->slot)->vel) : a->vel;
}

Vec3 NavWorld::destination(AgentId id) const {
    flush();
    const Agent* a = find(id);
    if (!a) return {};
    return a->hasDestination ? a->destination : position(id);
}

bool NavWorld::hasPath(AgentId id) const {
    flush();
    const Agent* a = find(id);
    if (!a || !a->hasDestination || a->stopped) return false;
    if (a->slot < 0) return a->hasRequest;
    return dt_->crowd->getAgent(a->slot)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

float NavWorld::remainingDistance(AgentId id) const {
    flush();
    const Agent* a = find(id);
    if (!a || !a->hasDestination) return 0;
    if (a->slot < 0) return distance(a->pos, a->destination);
    const dtCrowdAgent* ag = dt_->crowd->getAgent(a->slot);
    Vec3 here = toVec(ag->npos);
    if (a->stopped || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return distance(here, a->destination);
    float d = 0;
    Vec3 prev = here;
    for (int i = 0; i < ag->ncorners; ++i) {
        Vec3 c = toVec(&ag->cornerVerts[i * 3]);
        d += distance(prev, c);
        prev = c;
        if (ag->cornerFlags[i] & DT_STRAIGHTPATH_END) return d;
    }
    return d + distance(prev, toVec(ag->corridor.getTarget()));
}

void NavWorld::warp(AgentId id, Vec3 position) {
    flush();
    Agent* a = find(id);
    if (!a || !finite(position)) return;
    dtPolyRef ref = 0;
    float nearest[3];
    if (!search().standingPoint(F3(position), dt_->crowd->getQueryHalfExtents(), ref, nearest)) return;
    if (a->slot < 0 || a->link == LinkState::CrowdCrossing) {
        leaveCrowd(*a);
        a->path.clear();
        setLink(*a, LinkState::None);
        if (!insertAt(*a, toVec(nearest))) {
            a->pos = a->linkEnd = toVec(nearest);
            setLink(*a, LinkState::PendingInsert);
        }
        return;
    }
    dtCrowdAgent* ag = dt_->crowd->getEditableAgent(a->slot);
    ag->corridor.reset(ref, nearest);
    ag->boundary.reset();
    dtVcopy(ag->npos, nearest);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    ag->ncorners = 0;
    if (a->hasDestination && !a->stopped) plan(*a, a->destination);
    else dt_->crowd->requestMoveVelocity(a->slot, F3(Vec3{}));
}

// ---------------------------------------------------------------------------------------
// Links

void NavWorld::setDetail(AgentId id, Detail detail) {
    flush();
    Agent* a = find(id);
    if (!a || a->detail == detail) return;
    farAgents_ += detail == Detail::Far ? 1 : -1;
    a->detail = detail;
    if (a->slot >= 0) dt_->crowd->setDetail(a->slot, detail);
}

void NavWorld::setAutoTraverseLinks(AgentId id, bool on) {
    flush();
    Agent* a = find(id);
    if (!a) return;
    a->params.autoTraverseLinks = on;
    if (on && a->link == LinkState::Waiting) setLink(*a, LinkState::Crossing);
}

bool NavWorld::isOnLink(AgentId id) const {
    flush();
    return id >= 0 && id < static_cast<int>(onLink_.size()) && onLink_[static_cast<size_t>(id)];
}

void NavWorld::setLink(Agent& a, LinkState state) {
    a.link = state;
    onLink_[static_cast<size_t>(a.id)] = state != LinkState::None && state != LinkState::PendingInsert;
}

Vec3 NavWorld::linkStart(AgentId id) const {
    flush();
    const Agent* a = find(id);
    if (!a) return {};
    return a->link != LinkState::None ? a->linkStart : position(id);
}

Vec3 NavWorld::linkEnd(AgentId id) const {
    flush();
    const Agent* a = find(id);
    if (!a) return {};
    return a->link != LinkState::None ? a->linkEnd : position(id);
}

void NavWorld::completeLink(AgentId id) {
    flush();
    Agent* a = find(id);
    if (!a) return;
    if (a->link == LinkState::Waiting) {
        a->pos = a->linkEnd;
        if (!insertAt(*a, a->linkEnd)) setLink(*a, LinkState::PendingInsert);
    } else if (a->link == LinkState::CrowdCrossing) {
        a->completeAsked = true;
    }
}

void NavWorld::enterLink(Agent& a) {
    dtCrowdAgent* ag = dt_->crowd->getEditableAgent(a.slot);
    dtPolyRef linkRef = ag->cornerPolys[ag->ncorners - 1];
    dtPolyRef refs[2];
    float start[3], end[3];
    // Leaves the corridor beginning on the polygon past the link.
    if (!ag->corridor.moveOverOffmeshConnection(linkRef, refs, start, end, dt_->query)) return;
    a.linkStart = toVec(start);
    a.linkEnd = toVec(end);
    a.pos = toVec(ag->npos);
    a.vel = {};
    a.reachedLinkStart = false;
    a.path.assign(ag->corridor.getPath(), ag->corridor.getPath() + ag->corridor.getPathCount());
    dtVcopy(a.pathTarget, ag->corridor.getTarget());
    a.targetRef = ag->targetRef;
    dtVcopy(a.targetPos, ag->targetPos);
    leaveCrowd(a);
    setLink(a, a.params.autoTraverseLinks ? LinkState::Crossing : LinkState::Waiting);
}

void NavWorld::crossLink(Agent& a, float dt) {
    Vec3 goal = a.reachedLinkStart ? a.linkEnd : a.linkStart;
    Vec3 next = moveTowards(a.pos, goal, std::max(a.params.speed, 0.1f) * dt);
    a.vel = (next - a.pos) / dt;
    a.pos = next;
    if (!(next == goal)) return;
    if (!a.reachedLinkStart) {
        a.reachedLinkStart = true;
    } else if (!insertAt(a, a.linkEnd)) {
        setLink(a, LinkState::PendingInsert);
    }
}

void NavWorld::findLinkEnds(Vec3 landing, Vec3& start, Vec3& end) const {
    const dtNavMesh* mesh = dt_->mesh;
    const dtMeshTile* tile = mesh->getTile(0);
    float best = INFINITY;
    start = end = landing;
    for (int i = 0; tile && tile->header && i < tile->header->offMeshConCount; ++i) {
        const dtOffMeshConnection& con = tile->offMeshCons[i];
        Vec3 a = toVec(&con.pos[0]), b = toVec(&con.pos[3]);
        if (float d = distanceSquared(landing, b); d < best) best = d, start = a, end = b;
        if (con.flags & DT_OFFMESH_CON_BIDIR)
            if (float d = distanceSquared(landing, a); d < best) best = d, start = b, end = a;
    }
}

// ---------------------------------------------------------------------------------------
// Step

void NavWorld::afterCrowdUpdate(Agent& a, float dt) {
    const dtCrowdAgent* ag = dt_->crowd->getAgent(a.slot);
    if (a.link == LinkState::CrowdCrossing) {
        if (ag->state == DT_CROWDAGENT_STATE_OFFMESH) return;
        if (a.params.autoTraverseLinks || a.completeAsked) {
            setLink(a, LinkState::None);
            a.completeAsked = false;
            return;
        }
        // Detour carried it over before we could stop it; hold it here for the game.
        dtCrowdAgent* e = dt_->crowd->getEditableAgent(a.slot);
        a.pos = toVec(e->npos);
        a.path.assign(e->corridor.getPath(), e->corridor.getPath() + e->corridor.getPathCount());
        dtVcopy(a.pathTarget, e->corridor.getTarget());
        a.targetRef = e->targetRef;
        dtVcopy(a.targetPos, e->targetPos);
        leaveCrowd(a);
        setLink(a, LinkState::Waiting);
        return;
    }
    if (ag->state == DT_CROWDAGENT_STATE_OFFMESH) {
        // Detour started its own traversal (a path planned right at a link); the corridor
        // already stands at the link's far end.
        setLink(a, LinkState::CrowdCrossing);
        a.pos = toVec(ag->npos);
        findLinkEnds(toVec(ag->corridor.getPos()), a.linkStart, a.linkEnd);
        return;
    }
    if (ag->state != DT_CROWDAGENT_STATE_WALKING || a.stopped || !a.hasDestination ||
        ag->targetState != DT_CROWDAGENT_TARGET_VALID)
        return;
    if (a.pendingRetarget) {
        retarget(a, a.destination);
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    }
    if (nearLink(a, dt)) {
        enterLink(a);
        return;
    }
    brake(a);
}

bool NavWorld::nearLink(const Agent& a, float dt) const {
    const dtCrowdAgent* ag = dt_->crowd->getAgent(a.slot);
    if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)) return false;
    float reach = ag->params.radius * kLinkTriggerRadii + ag->params.maxSpeed * dt + kLinkTriggerMargin;
    return dist2DSqr(&ag->cornerVerts[(ag->ncorners - 1) * 3], toVec(ag->npos)) < reach * reach;
}

void NavWorld::brake(Agent& a) {
    if (!(a.params.stoppingDistance > 0)) return;
    const dtCrowdAgent* ag = dt_->crowd->getAgent(a.slot);
    // Brake early enough to come to rest at the stopping distance, not past it.
    float v2 = dtVlenSqr(ag->vel);
    float braking = ag->params.maxAcceleration > 0 ? v2 / (2 * ag->params.maxAcceleration) : 0;
    if (remainingDistance(a.id) <= a.params.stoppingDistance + braking) stop(a);
}

bool NavWorld::settleOnWorker(Agent& a, float dt) {
    const dtCrowdAgent* ag = dt_->crowd->getAgent(a.slot);
    if (a.link == LinkState::CrowdCrossing || ag->state == DT_CROWDAGENT_STATE_OFFMESH) return true;
    if (ag->state != DT_CROWDAGENT_STATE_WALKING || a.stopped || !a.hasDestination ||
        ag->targetState != DT_CROWDAGENT_TARGET_VALID)
        return false;
    if (a.pendingRetarget || nearLink(a, dt)) return true;
    brake(a);
    return false;
}

void NavWorld::update(float dt) {
    flush();
    if (!dt_ || !(dt > 0)) return;
    for (Agent& a : agents_) {
        if (!a.alive || a.slot >= 0) continue;
        if (a.link == LinkState::Crossing) crossLink(a, dt);
        else if (a.link == LinkState::PendingInsert) insertAt(a, a.linkEnd);
    }

    dt_->crowd->update(dt);

    for (size_t i = 0; i < busySlots_.size();) {
        int slot = busySlots_[i];
        if (dt_->crowd->getAgent(slot)->state != DT_CROWDAGENT_STATE_OFFMESH) {
            dt_->crowd->removeAgent(slot);
            busySlots_[i] = busySlots_.back();
            busySlots_.pop_back();
        } else {
            ++i;
        }
    }
    // Most agents only walk on or stop, which touches nothing but themselves: that is
    // settled on the workers. Those that retarget, plan or take a link (shared search
    // state, the crowd's queue, the counts) go on here, in id order as before.
    const int n = static_cast<int>(agents_.size());
    needsMain_.resize(agents_.size());
    parallelFor(n, kSettleGrain, [&](int b, int e, int) {
        for (int i = b; i < e; ++i) {
            Agent& a = agents_[static_cast<size_t>(i)];
            needsMain_[static_cast<size_t>(i)] = a.alive && a.slot >= 0 && settleOnWorker(a, dt);
        }
    });
    for (int i = 0; i < n; ++i)
        if (needsMain_[static_cast<size_t>(i)]) afterCrowdUpdate(agents_[static_cast<size_t>(i)], dt);
}

}  // namespace engine::nav
