#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"
#include "engine/nav/MeshIslands.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
struct dtCrowdAgentParams;
struct dtObstacleAvoidanceParams;

namespace engine::nav {

// The level's walkable and blocking surfaces as one triangle soup.
struct StaticGeometry {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;  // three vertex indices per triangle
    // Solid boxes too tall to step onto: the floor inside them and their tops are not
    // walkable (Recast sees faces, not volumes, and would give their insides a mesh).
    struct Volume {
        Vec3 corners[4];  // footprint, going round
        float minY, maxY;
    };
    std::vector<Volume> volumes;

    // A solid box: every face, so its top is walkable and its sides block.
    void addBox(Vec3 center, Vec3 halfExtents, Quat rotation = {});
    // A single face; corners go round counter-clockwise seen from above so that the
    // face points up (Recast only walks on up-facing triangles).
    void addQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);
    // Flat ground: a horizontal rectangle at height y.
    void addGround(Vec3 center, float halfX, float halfZ);
};

struct OffMeshLink {
    Vec3 start, end;
    float radius = 0.5f;  // how far from each end the mesh may be to attach
    bool bidirectional = true;
};

enum class Avoidance { None, Low, Medium, High };
// How carefully an agent steers: Far agents (out of sight and of any fight) sample
// fewer avoidance velocities and look for path shortcuts one frame in four.
enum class Detail : std::uint8_t { Near, Far };

// How the mesh is built and the crowd steers, read at each build; NavMeshSettings holds a scene's.
struct NavSettings {
    float cellSize = 0.3f, cellHeight = 0.2f;  // metres: the voxels the mesh is cut from
    // Metres (the slope in degrees): the walker the mesh is cut for.
    float agentHeight = 2.0f, agentRadius = 0.4f, agentMaxClimb = 0.6f, agentMaxSlope = 45;
    // The most agents the crowd may hold; its room is made as they arrive, so a small
    // level pays for what it uses and a 16,000-unit stress run still places every unit.
    int maxAgents = 65535;
    float maxAgentRadius = 1.0f;
    // Velocity sampling against neighbours. At 4,000 agents on the city mesh Low costs
    // 0.55x Detour's default sampling and None a further 30% less, but without it walkers
    // only push apart after they overlap (bench/NavBench.cpp).
    Avoidance avoidance = Avoidance::Low;
    // A new destination this close to the current one nudges the path's end instead of
    // planning again (zombies hand over the player's position every fixed step).
    float retargetDistance = 0.5f;
    // Corners kept for agents whose corridor did not change (off: found every step, the
    // same corners; for comparison).
    bool reuseCorners = true;
};

using AgentId = int;
struct MeshSearch;
class LandingCache;

// One agent as the crowd steers it; NavMeshAgent holds its designer's copy.
struct AgentParams {
    float radius = 0.4f;            // metres
    float height = 2.0f;            // metres
    float speed = 3.5f;             // metres per second at most; setSpeed changes it live
    float acceleration = 8.0f;      // metres per second per second
    float stoppingDistance = 0.0f;  // metres short of the destination it stops
    bool autoTraverseLinks = true;  // carried over off-mesh links, else it waits there for the game; live
};

// The navigation service: one navigation mesh built from the level and one crowd.
// Agent positions are on the mesh surface. An agent that reaches an off-mesh link is
// carried across by the service (autoTraverseLinks) or stops there, reports isOnLink
// and waits for the game to move its body and call completeLink.
class NavWorld {
public:
    NavWorld();
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    // Replaces the mesh and drops every agent. On failure the world is left empty and
    // `error` says why.
    bool build(const StaticGeometry& geometry, const std::vector<OffMeshLink>& links,
               const NavSettings& settings, std::string& error);
    bool isBuilt() const;
    const NavSettings& settings() const { return settings_; }
    int polygonCount() const;
    // Nearest point on the mesh; the point itself when the mesh is nowhere near.
    Vec3 closestPoint(Vec3 point) const;
    // The same on the largest island, the part of the mesh most of the level walks on
    // (a roof reached by no link is an island of its own).
    Vec3 closestPointOnMainIsland(Vec3 point) const;
    // Where a walker on the mesh at `from` heading straight for `to` ends up: it slides
    // along walls and never crosses to mesh it is not connected to.
    Vec3 moveAlongSurface(Vec3 from, Vec3 to) const;
    // True when a walker on the mesh at `from` could walk straight to `to` without a wall.
    bool clearLine(Vec3 from, Vec3 to) const;
    // The corners of the shortest walkable path (start and end included, at most
    // maxCorners); empty when either end is off the mesh. Without overLinks the path
    // keeps to walkable ground, for a body that slides along the mesh and cannot hop.
    void findPath(Vec3 start, Vec3 end, std::vector<Vec3>& corners, int maxCorners = 32, bool overLinks = true) const;

    // The agent stands on the mesh point below or around the position (a body lifted by a
    // hop lands on the ground under it). -1 when there is no mesh near or the crowd is full.
    AgentId addAgent(Vec3 position, const AgentParams& params);
    // The id is invalid afterwards and may be handed out again.
    void removeAgent(AgentId id);
    bool isValid(AgentId id) const;

    // Taken up at the next call that reads or changes the agents (update() among them),
    // all waiting ones at once, each agent's in call order: as if applied on the spot.
    // Reads from the workers must come after such a call.
    void setDestination(AgentId id, Vec3 destination);
    void setParams(AgentId id, const AgentParams& params);
    AgentParams params(AgentId id) const;
    void setSpeed(AgentId id, float speed);

    Vec3 position(AgentId id) const;
    Vec3 velocity(AgentId id) const;
    // The destination last handed over; the position when there is none.
    Vec3 destination(AgentId id) const;
    bool hasPath(AgentId id) const;
    // Along the next corners of the path, then straight to the path's end.
    float remainingDistance(AgentId id) const;
    // Moves the agent to the mesh point nearest `position`, keeping its destination.
    void warp(AgentId id, Vec3 position);

    void setDetail(AgentId id, Detail detail);
    int farAgents() const { return farAgents_; }

    void setAutoTraverseLinks(AgentId id, bool on);
    // Waiting on a link or being carried across; not once it is only waiting to be let
    // back onto the mesh at the link's end.
    bool isOnLink(AgentId id) const;
    Vec3 linkStart(AgentId id) const;
    Vec3 linkEnd(AgentId id) const;
    // Puts the agent at the end of the link it waits on and lets it walk on.
    void completeLink(AgentId id);

    void update(float dt);

    // Path searches started on behalf of agents (new or far destinations, link exits
    // that could not keep their path). Nudged destinations are counted apart.
    std::int64_t replanCount() const { return counted().replans; }
    std::int64_t retargetCount() const { return counted().retargets; }
    // Destinations off the mesh sent to the nearest point a walker can reach, and those
    // with no mesh anywhere near (the agent then stands still; the same one handed over
    // again counts once).
    std::int64_t redirectedDestinations() const { return counted().redirected; }
    std::int64_t refusedDestinations() const { return counted().refused; }

    // For benchmarks and debug drawing on the same mesh.
    dtNavMesh* navMesh() const;
    // Every live agent, in id order.
    void agentIds(std::vector<AgentId>& out) const;
    // Detour's crowd settings for an agent with these params, and the avoidance
    // settings: benchmarks set up Detour's own crowd exactly as the game's.
    void crowdParams(const AgentParams& in, dtCrowdAgentParams& out) const;
    void avoidanceParams(dtObstacleAvoidanceParams& out) const;

private:
    enum class LinkState : std::uint8_t { None, Crossing, Waiting, CrowdCrossing, PendingInsert };
    struct Agent;

    struct Counts {
        std::int64_t replans = 0, retargets = 0, redirected = 0, refused = 0;
        Counts& operator+=(const Counts& o) {
            replans += o.replans;
            retargets += o.retargets;
            redirected += o.redirected;
            refused += o.refused;
            return *this;
        }
    };
    const Counts& counted() const {
        flush();
        return counts_;
    }
    // What plans and nudges use on one thread: a query and a landing cache of its own,
    // and its counts until they are added to the world's.
    struct Planner;
    struct Request {
        AgentId id;
        Vec3 target;
    };
    void flush() const {
        if (!requests_.empty()) const_cast<NavWorld*>(this)->applyRequests();
    }
    void applyRequests();
    // setDestination's work for one request; `queue`: the crowd's search queue is due.
    void applyDestination(Agent& a, Vec3 target, Planner& p, bool& queue);
    // True when applying `target` now would leave the agent as it is.
    bool changesNothing(const Agent& a, Vec3 target) const;
    Planner& planner(int worker) { return *planners_[static_cast<size_t>(worker)]; }
    void preparePlanners();
    void addCounts(Planner& p);

    Agent* find(AgentId id);
    const Agent* find(AgentId id) const;
    void clear();
    // On this thread: the plan joins the crowd's queue at once.
    void plan(Agent& a, Vec3 target);
    void retarget(Agent& a, Vec3 target);
    // With `queue` given, joining the queue is left to the caller (set true when due).
    void plan(Agent& a, Vec3 target, Planner& p, bool* queue);
    void retarget(Agent& a, Vec3 target, Planner& p, bool* queue);
    void afterCrowdUpdate(Agent& a, float dt);
    // The part of afterCrowdUpdate that touches only the agent (braking to its stopping
    // distance), safe on a worker; true when the rest must run on the main thread.
    bool settleOnWorker(Agent& a, float dt);
    bool nearLink(const Agent& a, float dt) const;
    void brake(Agent& a);
    void setLink(Agent& a, LinkState state);
    void enterLink(Agent& a);
    void leaveCrowd(Agent& a);
    bool insertAt(Agent& a, Vec3 position);
    void crossLink(Agent& a, float dt);
    void findLinkEnds(Vec3 landing, Vec3& start, Vec3& end) const;
    void stop(Agent& a);
    MeshSearch search() const;
    MeshSearch search(const dtNavMeshQuery& query) const;

    struct Detour;
    std::unique_ptr<Detour> dt_;
    NavSettings settings_;
    std::vector<Agent> agents_;
    std::vector<AgentId> freeIds_;
    std::vector<AgentId> crowdToId_;
    std::vector<int> busySlots_;  // crowd slots still running Detour's own link animation
    // By agent id, what isOnLink answers: polled for every agent every frame, kept apart
    // from the records.
    std::vector<std::uint8_t> onLink_;
    std::vector<std::uint8_t> needsMain_;  // by id, during update
    int liveAgents_ = 0;
    int farAgents_ = 0;
    Counts counts_;
    MeshIslands islands_;
    std::vector<std::unique_ptr<Planner>> planners_;  // by worker, the first made with the mesh
    std::vector<Request> requests_;  // destinations not yet applied, in call order
    std::vector<int> requestNext_;   // by request: the same agent's next one, or -1
    std::vector<int> requestHeads_;  // each agent's first request
    std::vector<int> requestTail_;   // by agent id, while the chains are made
    std::vector<std::uint8_t> requestQueues_;
};

}  // namespace engine::nav
