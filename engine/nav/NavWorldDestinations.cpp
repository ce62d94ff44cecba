#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/Workers.h"
#include "engine/nav/NavWorldRecords.h"

// Destinations: planning a path, nudging a planned one, and the batch that applies the
// calls made since the last read of the agents.

namespace engine::nav {

using namespace internal;

namespace {

// A nudged path end may lie this much farther from the asked-for point than the
// planned one did before we call the target unreachable by walking and plan again.
constexpr float kRetargetSlack = 0.25f;
// A stopped agent walks on only once its destination is this much past its stopping
// distance, so a jittering target does not start and stop it every step.
constexpr float kStopHysteresis = 0.25f;
constexpr int kRequestGrain = 64;  // agents per task applying destinations: a nudge or a plan each

}  // namespace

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
    a.refused = reach == MeshSearch::Reach::None;
    if (a.refused) {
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

void NavWorld::setDestination(AgentId id, Vec3 target) {
    // Units hand over their leader's position every fixed step, mostly where it was. With
    // no call of its own waiting, nothing moves the agent before the batch would apply
    // this one, so what would change nothing then changes nothing now: it is not queued.
    Agent* a = find(id);
    if (a && !a->awaiting && changesNothing(*a, target)) return;
    if (a) a->awaiting = true;
    requests_.push_back({id, target});
}

bool NavWorld::changesNothing(const Agent& a, Vec3 target) const {
    // Bit for bit: the destination read back must be the one last handed over.
    if (!a.hasDestination || std::memcmp(&a.destination, &target, sizeof target) != 0) return false;
    if (a.slot < 0) return true;
    // What applyDestination returns early on, and nothing else.
    if (a.stopped) {
        const float resume = a.params.stoppingDistance + kStopHysteresis;
        if (dist2DSqr(dt_->crowd->getAgent(a.slot)->npos, target) <= resume * resume) return true;
        return a.redirected && a.hasRequest &&
               distanceSquared(target, a.requested) <= settings_.retargetDistance * settings_.retargetDistance;
    }
    // No mesh near a target stays so while the mesh stands, whatever island the agent is on.
    if (a.refused) return true;
    return a.hasRequest && distanceSquared(target, a.requested) < 1e-10f;
}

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
    for (size_t r = 0; r < n; ++r) {
        if (Agent* a = find(requests_[r].id)) a->awaiting = false;
        if (requestQueues_[r]) dt_->crowd->enqueue(agents_[static_cast<size_t>(requests_[r].id)].slot);
    }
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

void NavWorld::stop(Agent& a) {
    dt_->crowd->requestMoveVelocity(a.slot, F3(Vec3{}));
    a.stopped = true;
    a.pendingRetarget = false;
}

}  // namespace engine::nav
