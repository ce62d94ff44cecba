#include "engine/nav/Crowd.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Workers.h"

namespace engine::nav {

namespace {

constexpr int kMaxPath = 256;
constexpr int kQueryNodes = 4096;  // as many as Detour's own path queue searches with
// Path searches served per update, whatever the worker count: a burst of requests
// waits a few frames rather than stalling one.
constexpr int kSearchesPerUpdate = 64;
// Agents whose corridor is re-searched locally for a shorter route, per update, in turn.
constexpr int kTopologyPerUpdate = 8;
constexpr int kLookAhead = 10;
// A partial path whose end is near is searched again this often (seconds).
constexpr float kReplanDelay = 1.0f;
constexpr int kCollisionPasses = 4;
constexpr float kCollisionResolve = 0.7f;
constexpr int kGrain = 32;
constexpr int kMaxObstacleCircles = 6, kMaxObstacleSegments = 8;

float dist2DSqr(const float* a, const float* b) {
    float dx = b[0] - a[0], dz = b[2] - a[2];
    return dx * dx + dz * dz;
}

}  // namespace

struct Crowd::Worker {
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtObstacleAvoidanceQuery* avoid = dtAllocObstacleAvoidanceQuery();
    dtPolyRef path[kMaxPath];
    ~Worker() {
        dtFreeObstacleAvoidanceQuery(avoid);
        dtFreeNavMeshQuery(query);
    }
};

Crowd::Crowd() {
    avoidance_.velBias = 0.4f;
    avoidance_.weightDesVel = 2.0f;
    avoidance_.weightCurVel = 0.75f;
    avoidance_.weightSide = 0.75f;
    avoidance_.weightToi = 2.5f;
    avoidance_.horizTime = 2.5f;
    avoidance_.gridSize = 33;
    avoidance_.adaptiveDivs = 7;
    avoidance_.adaptiveRings = 2;
    avoidance_.adaptiveDepth = 5;
}

Crowd::~Crowd() = default;

bool Crowd::init(int maxAgents, float maxAgentRadius, const dtNavMesh* mesh) {
    if (maxAgents < 1 || maxAgents > kMaxSlots || !mesh) return false;
    limit_ = maxAgents;
    maxAgents_ = 0;
    chunks_.clear();
    freeSlots_.clear();
    maxAgentRadius_ = maxAgentRadius;
    mesh_ = mesh;
    halfExtents_[0] = halfExtents_[2] = maxAgentRadius * 2;
    halfExtents_[1] = maxAgentRadius * 1.5f;
    for (auto* v : {&used_, &walking_, &queued_, &replan_}) v->clear();
    detail_.clear();
    cornerKeys_.clear();
    for (auto& p : passPos_) p.clear();
    spots_.clear();
    radius_.clear();
    vel_.clear();
    dvel_.clear();
    if (!grow()) return false;
    workers_.clear();
    prepareWorkers();
    return !workers_.empty() && workers_[0]->query;
}

bool Crowd::grow() {
    if (maxAgents_ >= limit_) return false;
    const int from = maxAgents_, to = std::min(limit_, from + kChunk);
    // A chunk of its own: records never move, so a corridor's path stays where it is.
    auto chunk = std::make_unique<dtCrowdAgent[]>(static_cast<size_t>(kChunk));
    for (int i = 0; i < kChunk; ++i) {
        chunk[static_cast<size_t>(i)].active = false;
        if (!chunk[static_cast<size_t>(i)].corridor.init(kMaxPath)) return false;
    }
    chunks_.push_back(std::move(chunk));
    const size_t n = static_cast<size_t>(to);
    for (auto* v : {&used_, &walking_, &queued_, &replan_}) v->resize(n, 0);
    detail_.resize(n, Detail::Near);
    cornerKeys_.resize(n);
    for (auto& p : passPos_) p.resize(n * 3, 0);
    spots_.resize(n * 4, 0);
    radius_.resize(n, 0);
    vel_.resize(n * 3, 0);
    dvel_.resize(n * 3, 0);
    for (int slot = from; slot < to; ++slot) {
        freeSlots_.push_back(slot);
        std::push_heap(freeSlots_.begin(), freeSlots_.end(), std::greater<>());
    }
    maxAgents_ = to;
    return true;
}

void Crowd::prepareWorkers() {
    while (static_cast<int>(workers_.size()) < workerCount()) {
        auto w = std::make_unique<Worker>();
        if (!w->query || !w->avoid || dtStatusFailed(w->query->init(mesh_, kQueryNodes)) ||
            !w->avoid->init(kMaxObstacleCircles, kMaxObstacleSegments))
            return;
        workers_.push_back(std::move(w));
    }
}

Crowd::Worker& Crowd::worker(int index) {
    return *workers_[static_cast<size_t>(std::min(index, static_cast<int>(workers_.size()) - 1))];
}

int Crowd::addAgent(const float* position, const dtCrowdAgentParams* params) {
    if (freeSlots_.empty() && !grow()) return -1;
    // The lowest free slot, as a scan would find it: slot order is the order of the
    // shared steps, so a seed plays the same game however the slots were freed.
    std::pop_heap(freeSlots_.begin(), freeSlots_.end(), std::greater<>());
    const int slot = freeSlots_.back();
    freeSlots_.pop_back();
    dtCrowdAgent& a = record(slot);
    updateAgentParameters(slot, params);
    dtPolyRef ref = 0;
    float nearest[3];
    dtVcopy(nearest, position);
    Worker& w = worker(0);
    if (dtStatusFailed(w.query->findNearestPoly(position, halfExtents_, &filter_, &ref, nearest))) ref = 0;
    a.corridor.reset(ref, nearest);
    a.boundary.reset();
    a.partial = false;
    a.topologyOptTime = 0;
    a.targetReplanTime = 0;
    a.nneis = 0;
    dtVset(a.dvel, 0, 0, 0);
    dtVset(a.nvel, 0, 0, 0);
    dtVset(a.vel, 0, 0, 0);
    dtVcopy(a.npos, nearest);
    a.desiredSpeed = 0;
    a.ncorners = 0;
    cornerKeys_[static_cast<size_t>(slot)].ncorners = -1;
    a.state = ref ? DT_CROWDAGENT_STATE_WALKING : DT_CROWDAGENT_STATE_INVALID;
    a.targetState = DT_CROWDAGENT_TARGET_NONE;
    a.targetRef = 0;
    a.targetReplan = false;
    a.targetPathqRef = 0;
    a.active = true;
    used_[static_cast<size_t>(slot)] = 1;
    walking_[static_cast<size_t>(slot)] = a.state == DT_CROWDAGENT_STATE_WALKING;
    detail_[static_cast<size_t>(slot)] = Detail::Near;
    return slot;
}

void Crowd::removeAgent(int slot) {
    if (slot < 0 || slot >= maxAgents_ || !used_[static_cast<size_t>(slot)]) return;
    freeSlots_.push_back(slot);
    std::push_heap(freeSlots_.begin(), freeSlots_.end(), std::greater<>());
    record(slot).active = false;
    used_[static_cast<size_t>(slot)] = walking_[static_cast<size_t>(slot)] = 0;
}

void Crowd::updateAgentParameters(int slot, const dtCrowdAgentParams* params) {
    if (slot < 0 || slot >= maxAgents_) return;
    record(slot).params = *params;
}

void Crowd::requestMoveTarget(int slot, dtPolyRef ref, const float* position) {
    if (setMoveTarget(slot, ref, position)) enqueue(slot);
}

bool Crowd::setMoveTarget(int slot, dtPolyRef ref, const float* position) {
    if (slot < 0 || slot >= maxAgents_ || !ref) return false;
    dtCrowdAgent& a = record(slot);
    a.targetRef = ref;
    dtVcopy(a.targetPos, position);
    a.targetReplan = false;
    a.targetState = DT_CROWDAGENT_TARGET_REQUESTING;
    return true;
}

void Crowd::enqueue(int slot) {
    if (slot < 0 || slot >= maxAgents_ || queued_[static_cast<size_t>(slot)]) return;
    queued_[static_cast<size_t>(slot)] = 1;
    queue_.push_back(slot);
}

void Crowd::requestMoveVelocity(int slot, const float* velocity) {
    if (slot < 0 || slot >= maxAgents_) return;
    dtCrowdAgent& a = record(slot);
    a.targetRef = 0;
    dtVcopy(a.targetPos, velocity);
    a.targetReplan = false;
    a.targetState = DT_CROWDAGENT_TARGET_VELOCITY;
}

// ---------------------------------------------------------------------------------------
// The phases, each for one agent

void Crowd::checkPaths(int slot, Worker& w, float dt) {
    dtCrowdAgent& a = record(slot);
    bool replan = false;
    dtPolyRef here = a.corridor.getFirstPoly();
    if (!w.query->isValidPolyRef(here, &filter_)) {
        // The mesh under the agent changed: put it back on the nearest polygon.
        dtPolyRef ref = 0;
        float nearest[3];
        dtVcopy(nearest, a.npos);
        w.query->findNearestPoly(a.npos, halfExtents_, &filter_, &ref, nearest);
        if (!ref) {
            a.corridor.reset(0, a.npos);
            a.boundary.reset();
            a.partial = false;
            a.state = DT_CROWDAGENT_STATE_INVALID;
            walking_[static_cast<size_t>(slot)] = 0;
            return;
        }
        a.corridor.fixPathStart(ref, nearest);
        a.boundary.reset();
        dtVcopy(a.npos, nearest);
        replan = true;
    }
    if (a.targetState == DT_CROWDAGENT_TARGET_NONE || a.targetState == DT_CROWDAGENT_TARGET_VELOCITY) return;
    if (a.targetState != DT_CROWDAGENT_TARGET_FAILED && !w.query->isValidPolyRef(a.targetRef, &filter_)) {
        dtPolyRef ref = 0;
        float nearest[3];
        w.query->findNearestPoly(a.targetPos, halfExtents_, &filter_, &ref, nearest);
        if (ref) {
            a.targetRef = ref;
            dtVcopy(a.targetPos, nearest);
            replan = true;
        } else {
            a.corridor.reset(a.corridor.getFirstPoly(), a.npos);
            a.partial = false;
            a.targetState = DT_CROWDAGENT_TARGET_NONE;
            return;
        }
    }
    if (a.targetState == DT_CROWDAGENT_TARGET_VALID) {
        a.targetReplanTime += dt;
        if (!a.corridor.isValid(kLookAhead, w.query, &filter_)) replan = true;
        else if (a.targetReplanTime > kReplanDelay && a.corridor.getPathCount() < kLookAhead &&
                 a.corridor.getLastPoly() != a.targetRef)
            replan = true;
    }
    replan_[static_cast<size_t>(slot)] = replan;
}

void Crowd::search(int slot, Worker& w) {
    dtCrowdAgent& a = record(slot);
    int n = 0;
    dtStatus s = w.query->findPath(a.corridor.getFirstPoly(), a.targetRef, a.npos, a.targetPos, &filter_, w.path, &n,
                                   kMaxPath);
    if (dtStatusFailed(s) || n == 0) {
        a.targetState = DT_CROWDAGENT_TARGET_FAILED;
        return;
    }
    float end[3];
    dtVcopy(end, a.targetPos);
    a.partial = w.path[n - 1] != a.targetRef;
    // A partial path aims at the nearest point it can reach.
    if (a.partial) w.query->closestPointOnPoly(w.path[n - 1], a.targetPos, end, nullptr);
    a.corridor.setCorridor(end, w.path, n);
    a.boundary.reset();
    a.targetState = DT_CROWDAGENT_TARGET_VALID;
    a.targetReplan = false;
    a.targetReplanTime = 0;
}

void Crowd::findNeighbours(int slot) {
    dtCrowdAgent& a = record(slot);
    const float x = a.npos[0], y = a.npos[1], z = a.npos[2];
    const float height = a.params.height, range = a.params.collisionQueryRange;
    const float range2 = range * range;
    constexpr int kMaxIds = 32;
    std::uint16_t ids[kMaxIds];
    const int n = grid_.query(x - range, z - range, x + range, z + range, ids, kMaxIds);
    // Which candidates are near enough, without a branch per candidate: about half are,
    // in no order a predictor could learn. The near ones, in the grid's order, then go
    // through the sorted insert.
    std::uint16_t near[kMaxIds];
    float dist[kMaxIds];
    int kept = 0;
    const float* spots = spots_.data();
    for (int i = 0; i < n; ++i) {
        const float* b = &spots[static_cast<size_t>(ids[i]) * 4];
        const float dx = b[0] - x, dz = b[2] - z;
        const float d = dx * dx + dz * dz;
        const bool take = ids[i] != slot && !(std::fabs(y - b[1]) >= (height + b[3]) / 2) && !(d > range2);
        near[kept] = ids[i];
        dist[kept] = d;
        kept += take;
    }
    // Keep the nearest, closer first; an equal distance goes after, so the order is the grid's.
    dtCrowdNeighbour neis[DT_CROWDAGENT_MAX_NEIGHBOURS];
    int count = 0;
    for (int i = 0; i < kept; ++i) {
        const float d = dist[i];
        int at = count;
        while (at > 0 && neis[at - 1].dist > d) --at;
        if (at >= DT_CROWDAGENT_MAX_NEIGHBOURS) continue;
        for (int k = std::min(count, DT_CROWDAGENT_MAX_NEIGHBOURS - 1); k > at; --k) neis[k] = neis[k - 1];
        neis[at] = {near[i], d};
        count = std::min(count + 1, DT_CROWDAGENT_MAX_NEIGHBOURS);
    }
    std::copy(neis, neis + count, a.neis);
    a.nneis = count;
}

namespace {
std::uint64_t pathHash(const dtPolyRef* path, int n) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(n);
    for (int i = 0; i < n; ++i) {
        h = (h ^ path[i]) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    return h;
}
bool same3(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
}  // namespace

bool Crowd::cornersCurrent(int slot) const {
    const CornerKey& k = cornerKeys_[static_cast<size_t>(slot)];
    const dtCrowdAgent& a = record(slot);
    // Cheapest first: a walking agent's position moved.
    return reuseCorners_ && k.ncorners == a.ncorners && same3(k.pos, a.corridor.getPos()) &&
           same3(k.target, a.corridor.getTarget()) && k.npath == a.corridor.getPathCount() &&
           k.path == pathHash(a.corridor.getPath(), a.corridor.getPathCount());
}

void Crowd::keepCorners(int slot) {
    CornerKey& k = cornerKeys_[static_cast<size_t>(slot)];
    const dtCrowdAgent& a = record(slot);
    dtVcopy(k.pos, a.corridor.getPos());
    dtVcopy(k.target, a.corridor.getTarget());
    k.npath = a.corridor.getPathCount();
    k.path = pathHash(a.corridor.getPath(), k.npath);
    k.ncorners = a.ncorners;
}

void Crowd::steer(int slot, Worker& w) {
    dtCrowdAgent& a = record(slot);
    const size_t s = static_cast<size_t>(slot);
    if (a.targetState != DT_CROWDAGENT_TARGET_VALID) {
        a.ncorners = 0;
        cornerKeys_[s].ncorners = -1;
    } else {
        if (!cornersCurrent(slot)) {
            a.ncorners = a.corridor.findCorners(a.cornerVerts, a.cornerFlags, a.cornerPolys,
                                                DT_CROWDAGENT_MAX_CORNERS, w.query, &filter_);
            keepCorners(slot);
        }
        // Far agents look for shortcuts less often: one in four frames, in turn by slot.
        bool optimise = (a.params.updateFlags & DT_CROWD_OPTIMIZE_VIS) && a.ncorners > 0 &&
                        (detail_[s] == Detail::Near || (frame_ + s) % 4 == 0);
        if (optimise) {
            const float* target = &a.cornerVerts[std::min(1, a.ncorners - 1) * 3];
            a.corridor.optimizePathVisibility(target, a.params.pathOptimizationRange, w.query, &filter_);
        }
    }
    float dvel[3] = {0, 0, 0};
    if (a.targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
        dtVcopy(dvel, a.targetPos);
        a.desiredSpeed = dtVlen(a.targetPos);
    } else if (a.ncorners > 0) {
        float dir[3];
        const float* c0 = &a.cornerVerts[0];
        dtVsub(dir, c0, a.npos);
        if ((a.params.updateFlags & DT_CROWD_ANTICIPATE_TURNS) && a.ncorners > 1) {
            // Bend toward the corner after next so the turn starts before the corner.
            float next[3];
            dtVsub(next, &a.cornerVerts[3], a.npos);
            next[1] = 0;
            float len0 = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
            float len1 = std::sqrt(next[0] * next[0] + next[2] * next[2]);
            if (len1 > 0.001f) dtVscale(next, next, 1.0f / len1);
            dir[0] -= next[0] * len0 * 0.5f;
            dir[2] -= next[2] * len0 * 0.5f;
        }
        dir[1] = 0;
        float len = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
        if (len > 1e-5f) dtVscale(dir, dir, 1.0f / len);
        else dtVset(dir, 0, 0, 0);
        // Slow down over the last two radii of the path.
        float slowDown = a.params.radius * 2;
        float scale = 1;
        if (a.cornerFlags[a.ncorners - 1] & DT_STRAIGHTPATH_END) {
            float toEnd = std::sqrt(dist2DSqr(a.npos, &a.cornerVerts[(a.ncorners - 1) * 3]));
            if (slowDown > 0) scale = std::min(toEnd / slowDown, 1.0f);
        }
        a.desiredSpeed = a.params.maxSpeed;
        dtVscale(dvel, dir, a.desiredSpeed * scale);
    } else {
        a.desiredSpeed = 0;
    }
    if ((a.params.updateFlags & DT_CROWD_SEPARATION) && a.params.separationWeight > 0 && a.nneis > 0) {
        const float range = a.params.collisionQueryRange;
        float push[3] = {0, 0, 0};
        float weights = 0;
        for (int i = 0; i < a.nneis; ++i) {
            float diff[3];
            dtVsub(diff, a.npos, &spots_[static_cast<size_t>(a.neis[i].idx) * 4]);
            diff[1] = 0;
            float d2 = diff[0] * diff[0] + diff[2] * diff[2];
            if (d2 < 1e-5f || d2 > range * range) continue;
            float d = std::sqrt(d2);
            float weight = a.params.separationWeight * (1 - (d / range) * (d / range));
            dtVmad(push, push, diff, weight / d);
            weights += 1;
        }
        if (weights > 0) {
            dtVmad(dvel, dvel, push, 1.0f / weights);
            // Past the desired speed, scale by the squared ratio: pushed walkers slow
            // down, which is how the level's chases were balanced.
            float speed2 = dtVlenSqr(dvel), desired2 = a.desiredSpeed * a.desiredSpeed;
            if (speed2 > desired2) dtVscale(dvel, dvel, desired2 / speed2);
        }
    }
    dtVcopy(a.dvel, dvel);
    dtVcopy(&dvel_[s * 3], dvel);
}

void Crowd::avoid(int slot, Worker& w) {
    dtCrowdAgent& a = record(slot);
    if (!(a.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE)) {
        dtVcopy(a.nvel, a.dvel);
        return;
    }
    // Told to stand and pushed by nothing, an agent's samples all sit at zero speed, and
    // Detour's sampling returns exactly zero for them: skip it.
    if (a.desiredSpeed == 0 && a.dvel[0] == 0 && a.dvel[2] == 0) {
        dtVset(a.nvel, 0, 0, 0);
        return;
    }
    w.avoid->reset();
    // The neighbours as they stood before this step moved anyone (see update()).
    for (int i = 0; i < a.nneis; ++i) {
        const size_t b = static_cast<size_t>(a.neis[i].idx);
        w.avoid->addCircle(&spots_[b * 4], radius_[b], &vel_[b * 3], &dvel_[b * 3]);
    }
    for (int i = 0; i < a.boundary.getSegmentCount(); ++i) {
        const float* seg = a.boundary.getSegment(i);
        if (dtTriArea2D(a.npos, seg, seg + 3) < 0) continue;  // behind the wall's face
        w.avoid->addSegment(seg, seg + 3);
    }
    const dtObstacleAvoidanceParams* p =
        detail_[static_cast<size_t>(slot)] == Detail::Far ? &farAvoidance_ : &avoidance_;
    w.avoid->sampleVelocityAdaptive(a.npos, a.params.radius, a.desiredSpeed, a.vel, a.dvel, a.nvel, p);
}

void Crowd::integrate(int slot, float dt) {
    dtCrowdAgent& a = record(slot);
    float dv[3];
    dtVsub(dv, a.nvel, a.vel);
    float ds = dtVlen(dv);
    float maxDelta = a.params.maxAcceleration * dt;
    if (ds > maxDelta && ds > 0) dtVscale(dv, dv, maxDelta / ds);
    dtVadd(a.vel, a.vel, dv);
    if (dtVlen(a.vel) > 0.0001f) dtVmad(a.npos, a.npos, a.vel, dt);
    else dtVset(a.vel, 0, 0, 0);
}

void Crowd::collide(int slot, const float* from, float* to) const {
    const dtCrowdAgent& a = record(slot);
    const float* p = &from[static_cast<size_t>(slot) * 3];
    float disp[3] = {0, 0, 0};
    float weights = 0;
    for (int i = 0; i < a.nneis; ++i) {
        const int other = a.neis[i].idx;
        float diff[3];
        dtVsub(diff, p, &from[static_cast<size_t>(other) * 3]);
        diff[1] = 0;
        float d2 = diff[0] * diff[0] + diff[2] * diff[2];
        float reach = a.params.radius + radius_[static_cast<size_t>(other)];
        if (d2 > reach * reach) continue;
        float d = std::sqrt(d2);
        float pen;
        if (d < 0.0001f) {
            // On top of each other: step aside across the way it wants to go, the two
            // agents to opposite sides.
            if (slot > other) dtVset(diff, -a.dvel[2], 0, a.dvel[0]);
            else dtVset(diff, a.dvel[2], 0, -a.dvel[0]);
            pen = 0.01f;
        } else {
            pen = (1.0f / d) * ((reach - d) * 0.5f) * kCollisionResolve;
        }
        dtVmad(disp, disp, diff, pen);
        weights += 1;
    }
    if (weights > 0.0001f) dtVscale(disp, disp, 1.0f / weights);
    dtVadd(&to[static_cast<size_t>(slot) * 3], p, disp);
}

void Crowd::moveCorridor(int slot, Worker& w) {
    dtCrowdAgent& a = record(slot);
    a.corridor.movePosition(a.npos, w.query, &filter_);
    dtVcopy(a.npos, a.corridor.getPos());
    if (a.targetState == DT_CROWDAGENT_TARGET_NONE || a.targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
        a.corridor.reset(a.corridor.getFirstPoly(), a.npos);
        a.partial = false;
    }
}

// ---------------------------------------------------------------------------------------
// The step

void Crowd::update(float dt) {
    if (chunks_.empty() || !(dt > 0)) return;
    prepareWorkers();
    const int queries = static_cast<int>(workers_.size());  // each thread needs one of its own
    ++frame_;
    farAvoidance_ = avoidance_;
    farAvoidance_.adaptiveDepth = 1;
    farAvoidance_.adaptiveDivs = std::min<unsigned char>(avoidance_.adaptiveDivs, 5);

    active_.clear();
    for (int i = 0; i < maxAgents_; ++i)
        if (walking_[static_cast<size_t>(i)]) active_.push_back(i);
    const int n = static_cast<int>(active_.size());
    auto each = [&](auto&& f) {
        parallelForPerWorker(n, kGrain, queries, [&](int b, int e, int wi) {
            Worker& w = worker(wi);
            for (int i = b; i < e; ++i) f(active_[static_cast<size_t>(i)], w);
        });
    };

    // Paths: validity, then the queue of searches in request order. The same pass fills
    // the neighbour grid and the packed copies (below): nothing before steering moves an
    // agent or changes its speed, so they hold what a pass of their own would write.
    // The items go in by their place in slot order, so the workers can fill them.
    grid_.clear(maxAgentRadius_ * 3);
    grid_.setCount(n);
    parallelForPerWorker(n, kGrain, queries, [&](int b, int e, int wi) {
        Worker& w = worker(wi);
        for (int k = b; k < e; ++k) {
            const int s = active_[static_cast<size_t>(k)];
            checkPaths(s, w, dt);
            const dtCrowdAgent& a = record(s);
            const size_t i = static_cast<size_t>(s);
            const float r = a.params.radius;
            grid_.set(k, static_cast<std::uint16_t>(s), a.npos[0] - r, a.npos[2] - r, a.npos[0] + r, a.npos[2] + r);
            float* spot = &spots_[i * 4];
            dtVcopy(spot, a.npos);
            spot[3] = a.params.height;
            radius_[i] = r;
            dtVcopy(&vel_[i * 3], a.vel);
        }
    });
    for (int s : active_)
        if (replan_[static_cast<size_t>(s)]) {
            replan_[static_cast<size_t>(s)] = 0;
            dtCrowdAgent& a = record(s);
            if (a.state != DT_CROWDAGENT_STATE_WALKING || a.targetState == DT_CROWDAGENT_TARGET_NONE ||
                a.targetState == DT_CROWDAGENT_TARGET_VELOCITY)
                continue;
            requestMoveTarget(s, a.targetRef, a.targetPos);
            a.targetReplan = true;
        }
    searching_.clear();
    while (queueHead_ < queue_.size() && static_cast<int>(searching_.size()) < kSearchesPerUpdate) {
        int s = queue_[queueHead_++];
        queued_[static_cast<size_t>(s)] = 0;
        const dtCrowdAgent& a = record(s);
        if (a.active && a.state == DT_CROWDAGENT_STATE_WALKING && a.targetState == DT_CROWDAGENT_TARGET_REQUESTING)
            searching_.push_back(s);
    }
    if (queueHead_ == queue_.size()) {
        queue_.clear();
        queueHead_ = 0;
    } else if (queueHead_ > 1024 && queueHead_ * 2 > queue_.size()) {
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(queueHead_));
        queueHead_ = 0;
    }
    parallelForPerWorker(static_cast<int>(searching_.size()), 1, queries, [&](int b, int e, int wi) {
        for (int i = b; i < e; ++i) search(searching_[static_cast<size_t>(i)], worker(wi));
    });

    // Shorter routes for a few agents in turn.
    if (n > 0) {
        searching_.clear();
        for (int k = 0; k < std::min(kTopologyPerUpdate, n); ++k) {
            topologyCursor_ = (topologyCursor_ + 1) % n;
            int s = active_[static_cast<size_t>(topologyCursor_)];
            const dtCrowdAgent& a = record(s);
            if ((a.params.updateFlags & DT_CROWD_OPTIMIZE_TOPO) && a.targetState == DT_CROWDAGENT_TARGET_VALID)
                searching_.push_back(s);
        }
        parallelForPerWorker(static_cast<int>(searching_.size()), 1, queries, [&](int b, int e, int wi) {
            for (int i = b; i < e; ++i)
                record(searching_[static_cast<size_t>(i)]).corridor.optimizePathTopology(
                    worker(wi).query, &filter_);
        });
    }

    // Neighbours through the grid; walls near each agent. The packed copies are what the
    // neighbour phases read of other agents: positions stay put until integration,
    // velocities were copied before it, and steering writes each agent's desired velocity
    // there as well as into its record.
    grid_.build();
    each([&](int s, Worker& w) {
        dtCrowdAgent& a = record(s);
        const float limit = a.params.collisionQueryRange * 0.25f;
        if (dist2DSqr(a.npos, a.boundary.getCenter()) > limit * limit || !a.boundary.isValid(w.query, &filter_))
            a.boundary.update(a.corridor.getFirstPoly(), a.npos, a.params.collisionQueryRange, w.query, &filter_);
        findNeighbours(s);
        // Steering reads this agent's own corridor and neighbour list and the others'
        // positions, which no phase before avoidance moves: it needs no wait of its own.
        steer(s, w);
    });

    // Avoidance reads the others from the packed copies, so each agent moves right after
    // its own avoidance, in the same pass.
    each([&](int s, Worker& w) {
        avoid(s, w);
        integrate(s, dt);
        dtVcopy(&passPos_[0][static_cast<size_t>(s) * 3], record(s).npos);
    });
    // Each collision pass reads one set of positions and writes the other, so a pass is
    // one wait instead of two; the last one settles the agent on its corridor.
    static_assert(kCollisionPasses > 0);
    for (int pass = 0; pass < kCollisionPasses; ++pass) {
        const float* from = passPos_[pass % 2].data();
        float* to = passPos_[(pass + 1) % 2].data();
        const bool last = pass == kCollisionPasses - 1;
        each([&](int s, Worker& w) {
            collide(s, from, to);
            if (!last) return;
            dtVcopy(record(s).npos, &to[static_cast<size_t>(s) * 3]);
            moveCorridor(s, w);
        });
    }
}

}  // namespace engine::nav
