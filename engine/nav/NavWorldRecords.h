#pragma once

// The records the navigation world's own files share: its Detour objects, its agents,
// its planners, and small helpers. Not for use outside engine/nav/NavWorld*.cpp.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/nav/Crowd.h"
#include "engine/nav/MeshSearch.h"
#include "engine/nav/NavWorld.h"

namespace engine::nav {

namespace internal {

constexpr int kQueryNodes = 2048;  // the search nodes of every query the world makes
constexpr unsigned short kWalkFlag = 1;
// Links also carry their own flag, so a path for a body that cannot hop can leave them out.
constexpr unsigned short kLinkFlag = 2;

struct F3 {
    float v[3];
    explicit F3(Vec3 p) : v{p.x, p.y, p.z} {}
    operator const float*() const { return v; }
    operator float*() { return v; }
};
inline Vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }
inline float dist2DSqr(const float* a, Vec3 b) {
    float dx = a[0] - b.x, dz = a[2] - b.z;
    return dx * dx + dz * dz;
}
inline float dist2D(const float* a, Vec3 b) { return std::sqrt(dist2DSqr(a, b)); }
inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace internal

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
    // A setDestination call of its own waits in the batch.
    bool awaiting = false;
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
    // The last plan found no mesh anywhere near its target: it stands until another comes.
    bool refused = false;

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

}  // namespace engine::nav
