#include "engine/nav/MeshSearch.h"

#include <DetourCommon.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <cstring>

#include "engine/nav/MeshIslands.h"

namespace engine::nav {

namespace {

const float kNearExtents[3] = {2.0f, 4.0f, 2.0f};
// Wide enough to leave the middle of the largest block. Tall too: a civilian frightened
// by a zombie in mid-hop above it drops its flee point on a slant, far below the ground.
const float kWideExtents[3] = {20.0f, 20.0f, 20.0f};
// A body in a hop peaks about 2 m above its line; a wall under it may push the nearest
// street a few metres to the side.
// How much farther from the target the wall straight ahead may be than the nearest mesh.
constexpr float kStraightSlack = 1.0f;
constexpr int kMaxRayPolys = 64;
const float kStandExtents[2][3] = {{1.0f, 6.0f, 1.0f}, {8.0f, 12.0f, 8.0f}};

// The nearest walkable polygon in a box, among those on `island` when it is not -1.
class NearestOnIsland : public dtPolyQuery {
public:
    NearestOnIsland(const MeshSearch& s, const float* center, int island) : s_(s), center_(center), island_(island) {}
    void process(const dtMeshTile*, dtPoly** polys, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            if (polys[i]->getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            if (island_ >= 0 && s_.islands.island(s_.mesh, refs[i]) != island_) continue;
            float p[3];
            s_.query.closestPointOnPoly(refs[i], center_, p, nullptr);
            float d = dtVdistSqr(center_, p);
            if (d < best_) {
                best_ = d;
                ref = refs[i];
                dtVcopy(point, p);
            }
        }
    }
    dtPolyRef ref = 0;
    float point[3] = {};

private:
    const MeshSearch& s_;
    const float* center_;
    int island_;
    float best_ = INFINITY;
};

bool withinBox(const float* p, const float* center, const float* ext) {
    return std::abs(p[0] - center[0]) <= ext[0] && std::abs(p[1] - center[1]) <= ext[1] &&
           std::abs(p[2] - center[2]) <= ext[2];
}

}  // namespace

bool MeshSearch::nearestIn(const float* center, const float* halfExtents, int island, dtPolyRef& ref,
                           float* nearest) const {
    NearestOnIsland q(*this, center, island);
    query.queryPolygons(center, halfExtents, &filter, &q);
    ref = q.ref;
    if (ref) dtVcopy(nearest, q.point);
    return ref != 0;
}

MeshSearch::Landing MeshSearch::landing(const float* target, int own) const {
    Landing l;
    // Detour's nearest polygon is one whose bounds meet the box; its point may be far off.
    query.findNearestPoly(target, kNearExtents, &filter, &l.ref, l.point);
    if (l.ref && withinBox(l.point, target, kNearExtents)) {
        l.reach = Reach::OnMesh;
        return l;
    }
    // Nothing the walker can reach near it: the nearest mesh at all, for a partial path.
    if (!nearestIn(target, kWideExtents, own, l.ref, l.point) &&
        (own < 0 || !nearestIn(target, kWideExtents, -1, l.ref, l.point))) {
        l.ref = 0;
        return l;
    }
    l.reach = Reach::Redirected;
    return l;
}

MeshSearch::Reach MeshSearch::destination(dtPolyRef from, const float* fromPos, const float* target, dtPolyRef& ref,
                                          float* nearest) const {
    return destination(from, fromPos, target, landing(target, islands.island(mesh, from)), ref, nearest);
}

MeshSearch::Reach MeshSearch::destination(dtPolyRef from, const float* fromPos, const float* target,
                                          const Landing& landing, dtPolyRef& ref, float* nearest) const {
    ref = landing.ref;
    dtVcopy(nearest, landing.point);
    if (landing.reach != Reach::Redirected) return landing.reach;
    if (from) {
        float t = 0, normal[3];
        dtPolyRef path[kMaxRayPolys];
        int n = 0;
        query.raycast(from, fromPos, target, &filter, &t, normal, path, &n, kMaxRayPolys);
        if (n > 0 && n < kMaxRayPolys && t < 1.0f) {
            float hit[3];
            dtVlerp(hit, fromPos, target, t);
            if (std::sqrt(dtVdist2DSqr(hit, target)) <= std::sqrt(dtVdist2DSqr(landing.point, target)) + kStraightSlack) {
                float h = 0;
                if (dtStatusSucceed(query.getPolyHeight(path[n - 1], hit, &h))) hit[1] = h;
                ref = path[n - 1];
                dtVcopy(nearest, hit);
            }
        }
    }
    return Reach::Redirected;
}

void LandingCache::clear() {
    // Entries of an older stamp read as empty; the stamp wraps only after 2^32 clears.
    if (++stamp_ == 0) {
        for (Entry& e : table_) e.stamp = 0;
        stamp_ = 1;
    }
    used_ = 0;
}

const MeshSearch::Landing& LandingCache::find(const MeshSearch& search, const float* target, int own) {
    if (table_.empty()) table_.resize(kSize);
    if (used_ >= kSize / 2) clear();
    std::uint32_t key[3];
    std::memcpy(key, target, sizeof key);
    std::uint32_t h = static_cast<std::uint32_t>(own) * 0x9e3779b9u;
    for (std::uint32_t k : key) h = (h ^ k) * 0x85ebca6bu, h ^= h >> 13;
    for (std::uint32_t i = h & (kSize - 1);; i = (i + 1) & (kSize - 1)) {
        Entry& e = table_[i];
        if (e.stamp != stamp_) {
            e.stamp = stamp_;
            std::memcpy(e.key, key, sizeof key);
            e.own = own;
            e.landing = search.landing(target, own);
            ++used_;
            return e.landing;
        }
        if (e.own == own && std::memcmp(e.key, key, sizeof key) == 0) return e.landing;
    }
}

bool MeshSearch::standingPoint(const float* position, const float* nearHalfExtents, dtPolyRef& ref,
                               float* nearest) const {
    ref = 0;
    query.findNearestPoly(position, nearHalfExtents, &filter, &ref, nearest);
    if (ref && withinBox(nearest, position, nearHalfExtents)) return true;
    for (const float* ext : kStandExtents) {
        // Centred below the body so that the ground under it wins over a ledge above.
        float below[3] = {position[0], position[1] - ext[1] * 0.5f, position[2]};
        if (nearestIn(below, ext, -1, ref, nearest)) return true;
    }
    return false;
}

bool MeshSearch::clearLine(const float* from, const float* to) const {
    dtPolyRef start = 0;
    float s[3];
    query.findNearestPoly(from, kNearExtents, &filter, &start, s);
    if (!start) return false;
    float t = 0, normal[3];
    dtPolyRef path[1];
    int n = 0;
    // The path buffer may fill before the end; only a hit (t < 1) means a wall.
    dtStatus st = query.raycast(start, s, to, &filter, &t, normal, path, &n, 1);
    return !dtStatusFailed(st) && t >= 1.0f;
}

}  // namespace engine::nav
