#include "engine/nav/NavWorld.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Workers.h"
#include "engine/nav/NavWorldRecords.h"

namespace engine::nav {

using namespace internal;

namespace {

// Detour starts its own link animation when the link's corner is this many radii away;
// we take the agent out one step before that.
constexpr float kLinkTriggerRadii = 2.25f;
constexpr float kLinkTriggerMargin = 0.1f;
constexpr int kSettleGrain = 128;  // agents per task after the crowd update: a few reads each
// Half extents of the search box around a point: 2 to each side and 4 up and down.
const float kTargetExtents[3] = {2.0f, 4.0f, 2.0f};
// The wide box, for points well off the mesh: closestPoint falls back to it and findPath starts
// with it.
const float kFarExtents[3] = {20.0f, 50.0f, 20.0f};

}  // namespace

// Constructor and destructor are defined here because the header only declares Detour, Planner and
// Agent, and the members that own them need the complete types.
NavWorld::NavWorld() = default;
NavWorld::~NavWorld() = default;

// Ids start again from 0 afterwards, so an id kept from before may later name another agent. The
// settings stay as they are.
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

// Reads set 0, the one crowdParams assigns to agents. Without a mesh `out` is left untouched.
void NavWorld::avoidanceParams(dtObstacleAvoidanceParams& out) const {
    if (dt_) out = *dt_->crowd->getObstacleAvoidanceParams(0);
}

int NavWorld::polygonCount() const {
    if (!dt_) return 0;
    const dtNavMesh* mesh = dt_->mesh;
    // Only tile 0 is counted. Detour's polyCount includes the polygons it makes for off-mesh
    // links.
    const dtMeshTile* tile = mesh->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

// Null for a negative id, one past the end or a removed agent. A reused id finds its new owner.
// The pointer must not be kept across addAgent, which can grow the vector and move the records.
NavWorld::Agent* NavWorld::find(AgentId id) {
    if (id < 0 || id >= static_cast<int>(agents_.size()) || !agents_[id].alive) return nullptr;
    return &agents_[id];
}
const NavWorld::Agent* NavWorld::find(AgentId id) const {
    if (id < 0 || id >= static_cast<int>(agents_.size()) || !agents_[id].alive) return nullptr;
    return &agents_[id];
}
bool NavWorld::isValid(AgentId id) const { return find(id) != nullptr; }


Vec3 NavWorld::closestPoint(Vec3 point) const {
    if (!dt_) return point;
    // The small box goes first because it touches fewer polygons; the wide one is searched only
    // when that finds nothing.
    for (const float* ext : {kTargetExtents, kFarExtents}) {
        dtPolyRef ref = 0;
        float nearest[3];
        dt_->query->findNearestPoly(F3(point), ext, dt_->filter(), &ref, nearest);
        if (ref) return toVec(nearest);
    }
    return point;
}

Vec3 NavWorld::closestPointOnMainIsland(Vec3 point) const {
    if (!dt_) return point;
    for (const float* ext : {kTargetExtents, kFarExtents}) {
        dtPolyRef ref = 0;
        float nearest[3];
        if (search().nearestIn(F3(point), ext, islands_.largest(), ref, nearest)) return toVec(nearest);
    }
    return point;
}

// Dereferences dt_, so callers check for a mesh first, as clearLine does.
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
    // With no mesh near `from` there is nothing to slide along, so the target itself is snapped to
    // the mesh.
    if (!startRef) return closestPoint(to);
    constexpr int kMaxVisited = 16;
    // The query needs somewhere to write the polygons it passes; the list is not read here.
    dtPolyRef visited[kMaxVisited];
    int count = 0;
    float result[3];
    if (dtStatusFailed(dt_->query->moveAlongSurface(startRef, s, F3(to), dt_->filter(), result, visited, &count, kMaxVisited)))
        return from;
    return toVec(result);
}

void NavWorld::findPath(Vec3 start, Vec3 end, std::vector<Vec3>& corners, int maxCorners, bool overLinks) const {
    corners.clear();
    if (!dt_ || maxCorners < 2) return;
    dtQueryFilter walking = *dt_->filter();
    walking.setExcludeFlags(static_cast<unsigned short>(walking.getExcludeFlags() | kLinkFlag));
    const dtQueryFilter* filter = overLinks ? dt_->filter() : &walking;
    dtPolyRef startRef = 0, endRef = 0;
    float s[3], e[3];
    dt_->query->findNearestPoly(F3(start), kFarExtents, filter, &startRef, s);
    dt_->query->findNearestPoly(F3(end), kFarExtents, filter, &endRef, e);
    if (!startRef || !endRef) return;
    constexpr int kMaxPolys = 256;
    dtPolyRef polys[kMaxPolys];
    int polyCount = 0;
    dt_->query->findPath(startRef, endRef, s, e, filter, polys, &polyCount, kMaxPolys);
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
    // The radius also sets both ranges below: 0.4 gives a collision query range of 4.8 and a path
    // optimization range of 12.
    out.radius = std::clamp(in.radius, 0.0f, settings_.maxAgentRadius);
    out.height = std::max(in.height, 0.01f);
    out.maxAcceleration = std::max(in.acceleration, 0.0f);
    out.maxSpeed = std::max(in.speed, 0.0f);
    out.collisionQueryRange = out.radius * 12.0f;
    out.pathOptimizationRange = out.radius * 30.0f;
    out.separationWeight = 2.0f;
    out.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                      DT_CROWD_SEPARATION;
    // Avoidance None removes only the velocity sampling; separation stays on, so neighbours still
    // push apart.
    if (settings_.avoidance != Avoidance::None) out.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    out.obstacleAvoidanceType = 0;
    out.queryFilterType = 0;
}

AgentId NavWorld::addAgent(Vec3 position, const AgentParams& params) {
    flush();
    if (!dt_ || !finite(position)) return -1;
    dtPolyRef ref = 0;
    float nearest[3];
    // Uses the crowd's own search box, so a point accepted here lies within the reach the crowd
    // searches when it adds the agent.
    if (!search().standingPoint(F3(position), dt_->crowd->getQueryHalfExtents(), ref, nearest)) return -1;
    position = toVec(nearest);

    AgentId id;
    if (!freeIds_.empty()) {
        id = freeIds_.back();
        freeIds_.pop_back();
    } else {
        id = static_cast<AgentId>(agents_.size());
        agents_.emplace_back();
        // Grows together with agents_, since both are indexed by id.
        onLink_.push_back(0);
    }
    Agent& a = agents_[id];
    a = Agent{};
    a.id = id;
    a.alive = true;
    a.params = params;
    // The record already has its id and params because insertAt reads both. On failure the id goes
    // straight back to the free list.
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
    if (crowdToId_.size() <= static_cast<size_t>(slot))
        crowdToId_.resize(static_cast<size_t>(dt_->crowd->getAgentCount()), -1);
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

// Anything still needed from the crowd's agent must be copied out before this call, because the
// slot may be free afterwards. Does nothing for an agent that has no slot.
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
    // Applies destinations waiting for this agent now; left in the queue, they could reach the
    // next owner of the id.
    flush();
    Agent* a = find(id);
    if (!a) return;
    leaveCrowd(*a);
    // Has to come before the record is reset, which wipes the detail.
    if (a->detail == Detail::Far) --farAgents_;
    *a = Agent{};
    onLink_[static_cast<size_t>(id)] = 0;
    freeIds_.push_back(id);
    --liveAgents_;
}


void NavWorld::setParams(AgentId id, const AgentParams& params) {
    flush();
    Agent* a = find(id);
    if (!a) return;
    a->params = params;
    // Off the crowd the params just wait in the record; insertAt applies them on return.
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
    // While the agent is off the crowd, a request already made stands for the path it will resume
    // or plan again.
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
    // Adds up the corners the crowd currently knows. Corners 3 and then 4 apart give 7 if the
    // second is flagged as the end; if not, and the path's target lies 10 further on, the result
    // is 17. Bends beyond the known corners are not counted, so a long winding path reads short.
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
    // Without a slot, or with Detour animating the slot along a link, the position can't simply be
    // overwritten, so the agent leaves and enters again. Clearing the path makes insertAt plan
    // from the new place.
    if (a->slot < 0 || a->link == LinkState::CrowdCrossing) {
        leaveCrowd(*a);
        a->path.clear();
        setLink(*a, LinkState::None);
        if (!insertAt(*a, toVec(nearest))) {
            // update retries the insertion at linkEnd every step until the crowd takes the agent.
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
    // Old corners would otherwise feed remainingDistance with a path from the previous place.
    ag->ncorners = 0;
    if (a->hasDestination && !a->stopped) plan(*a, a->destination);
    else dt_->crowd->requestMoveVelocity(a->slot, F3(Vec3{}));
}

// ---------------------------------------------------------------------------------------
// Level of detail

void NavWorld::setDetail(AgentId id, Detail detail) {
    flush();
    Agent* a = find(id);
    if (!a || a->detail == detail) return;
    // There are two levels and they differ here, so a change that isn't to Far is a change away
    // from it.
    farAgents_ += detail == Detail::Far ? 1 : -1;
    a->detail = detail;
    if (a->slot >= 0) dt_->crowd->setDetail(a->slot, detail);
}


// ---------------------------------------------------------------------------------------
// Step

void NavWorld::afterCrowdUpdate(Agent& a, float dt) {
    const dtCrowdAgent* ag = dt_->crowd->getAgent(a.slot);
    // The agent is already on a link Detour animates: wait for the landing, then either walk on or
    // hold it for the game.
    if (a.link == LinkState::CrowdCrossing) {
        if (ag->state == DT_CROWDAGENT_STATE_OFFMESH) return;
        if (a.params.autoTraverseLinks || a.completeAsked) {
            setLink(a, LinkState::None);
            a.completeAsked = false;
            return;
        }
        // Detour carried it over before we could stop it; hold it here for the game.
        dtCrowdAgent* e = dt_->crowd->getEditableAgent(a.slot);
        // Position, corridor and target are saved before leaveCrowd gives up the slot; insertAt
        // resumes from them.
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
        // The retarget may have turned into a new search, in which case there is no valid path to
        // test yet.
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
    // Detour ends its corner list at an off-mesh link, so only the last corner can be one.
    if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)) return false;
    // With radius 0.4, speed 3.5 and a step of 0.02 the reach is 0.9 + 0.07 + 0.1 = 1.07.
    float reach = ag->params.radius * kLinkTriggerRadii + ag->params.maxSpeed * dt + kLinkTriggerMargin;
    return dist2DSqr(&ag->cornerVerts[(ag->ncorners - 1) * 3], toVec(ag->npos)) < reach * reach;
}

void NavWorld::brake(Agent& a) {
    if (!(a.params.stoppingDistance > 0)) return;
    const dtCrowdAgent* ag = dt_->crowd->getAgent(a.slot);
    // Brake early enough to come to rest at the stopping distance, not past it.
    float v2 = dtVlenSqr(ag->vel);
    // Distance covered while slowing down, v² / 2a: at speed 3.5 and acceleration 8 it is about
    // 0.77, so a stopping distance of 1 stops the agent with about 1.77 left.
    float braking = ag->params.maxAcceleration > 0 ? v2 / (2 * ag->params.maxAcceleration) : 0;
    if (remainingDistance(a.id) <= a.params.stoppingDistance + braking) stop(a);
}

// Repeats the tests of afterCrowdUpdate in the same order without acting on them. A new case there
// needs its test here too, or the agents concerned never reach it.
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
    // Also keeps the workers out of applyRequests: brake calls remainingDistance, which flushes,
    // and that does nothing while the queue is empty.
    flush();
    if (!dt_ || !(dt > 0)) return;
    // Runs before the crowd step, so an agent let back in here already walks in this one. Agents
    // waiting for the game to carry them match neither case and stay put.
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
            // The last entry takes the freed place, so `i` stays to look at it next.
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
    // One byte per agent, so workers can write neighbouring entries without a data race.
    needsMain_.resize(agents_.size());
    parallelFor(n, kSettleGrain, [&](int b, int e, int) {
        for (int i = b; i < e; ++i) {
            Agent& a = agents_[static_cast<size_t>(i)];
            // The slot test must come first, as settleOnWorker reads the crowd's agent by slot.
            needsMain_[static_cast<size_t>(i)] = a.alive && a.slot >= 0 && settleOnWorker(a, dt);
        }
    });
    for (int i = 0; i < n; ++i)
        if (needsMain_[static_cast<size_t>(i)]) afterCrowdUpdate(agents_[static_cast<size_t>(i)], dt);
}

}  // namespace engine::nav
