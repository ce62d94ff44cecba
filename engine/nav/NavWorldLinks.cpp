/*
 * Takes agents out of the crowd at an off-mesh link and brings them back at its far end. enterLink
 * saves the corridor and target, then the agent either crosses by crossLink or waits for
 * completeLink. If it cannot be inserted at the end, it stays in PendingInsert. The public calls
 * flush first, so they see the effect of earlier requests.
 */
#include <DetourCommon.h>

#include <algorithm>

#include "engine/nav/NavWorldRecords.h"

// Off-mesh links: an agent leaves the crowd at a link's start; the world walks it across
// when it traverses links by itself, otherwise it waits there until the game, having
// moved it, completes the link.

namespace engine::nav {

using namespace internal;

void NavWorld::setAutoTraverseLinks(AgentId id, bool on) {
    flush();
    Agent* a = find(id);
    if (!a) return;
    a->params.autoTraverseLinks = on;
    // Only a waiting agent changes state; switching off does not halt a crossing under way.
    if (on && a->link == LinkState::Waiting) setLink(*a, LinkState::Crossing);
}

bool NavWorld::isOnLink(AgentId id) const {
    flush();
    return id >= 0 && id < static_cast<int>(onLink_.size()) && onLink_[static_cast<size_t>(id)];
}

// Changes link and onLink_ together, so isOnLink can answer from the flag alone. PendingInsert
// counts as off the link, as the crossing is done.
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
    // Needs at least one corner, the last being the link.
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
    // Comes after the copies, which read the crowd's record of the agent.
    leaveCrowd(a);
    setLink(a, a.params.autoTraverseLinks ? LinkState::Crossing : LinkState::Waiting);
}

void NavWorld::crossLink(Agent& a, float dt) {
    Vec3 goal = a.reachedLinkStart ? a.linkEnd : a.linkStart;
    // The floor of 0.1 lets an agent with speed 0 still finish crossing.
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
        // One-way links match by their far end only. For a two-way link from (0,0,0) to (4,0,0)
        // and a landing at (0.5,0,0), 12.25 loses to 0.25, so the ends are swapped.
        if (float d = distanceSquared(landing, b); d < best) best = d, start = a, end = b;
        if (con.flags & DT_OFFMESH_CON_BIDIR)
            if (float d = distanceSquared(landing, a); d < best) best = d, start = b, end = a;
    }
}

}  // namespace engine::nav
