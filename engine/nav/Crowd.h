#pragma once

#include <DetourCrowd.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/nav/NavWorld.h"
#include "engine/nav/NeighbourGrid.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtObstacleAvoidanceQuery;

namespace engine::nav {


// The crowd of walking agents, stepped with its per-agent phases spread over the
// engine's workers. Built from Detour's pieces (corridors, local boundaries, the
// avoidance query, the proximity grid) with one mesh query and one avoidance query
// per worker. Every phase reads what earlier phases wrote and writes only its own
// agent, and the shared steps (the neighbour grid, the queue of path searches) run in
// slot order, so a step gives the same result on any number of workers.
//
// Agents are Detour's own records, so the navigation world reads them as it would
// read Detour's crowd; the crowd never starts Detour's off-mesh animation (the world
// carries agents over links itself).
class Crowd {
public:
    Crowd();
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // Room for up to `maxAgents`, made a chunk at a time as agents arrive.
    bool init(int maxAgents, float maxAgentRadius, const dtNavMesh* mesh);

    // -1 when the crowd holds `maxAgents` already. An agent off the mesh is added in
    // the invalid state.
    int addAgent(const float* position, const dtCrowdAgentParams* params);
    void removeAgent(int slot);
    const dtCrowdAgent* getAgent(int slot) const { return &record(slot); }
    dtCrowdAgent* getEditableAgent(int slot) { return &record(slot); }
    // Slots made so far (every slot below this is valid to ask about).
    int getAgentCount() const { return maxAgents_; }
    static constexpr int kMaxSlots = 65535;
    void updateAgentParameters(int slot, const dtCrowdAgentParams* params);

    // Plans a path to `position` on polygon `ref`; the search runs in a later update
    // (searches are served first come, first served, a fixed number per update).
    void requestMoveTarget(int slot, dtPolyRef ref, const float* position);
    // The same in two halves: the target, which touches only the agent (true when it must
    // join the search queue), and the queue, which the agents share, joined in order.
    bool setMoveTarget(int slot, dtPolyRef ref, const float* position);
    void enqueue(int slot);
    // Walks at this velocity, with no path.
    void requestMoveVelocity(int slot, const float* velocity);

    const dtQueryFilter* getFilter(int) const { return &filter_; }
    const float* getQueryHalfExtents() const { return halfExtents_; }
    const dtObstacleAvoidanceParams* getObstacleAvoidanceParams(int) const { return &avoidance_; }
    void setObstacleAvoidanceParams(int, const dtObstacleAvoidanceParams* params) { avoidance_ = *params; }

    // Level of detail per slot (Near unless set). A Far agent samples velocities coarsely
    // (one level of the adaptive search) and looks for shortcuts in sight one frame in four.
    void setDetail(int slot, Detail d) { detail_[static_cast<size_t>(slot)] = d; }
    // Corners kept from the last step for an agent whose corridor did not change since
    // (standing, or held by its neighbours): the same corners, found again for nothing.
    // Off: found every step (tests compare the two).
    void setCornerReuse(bool on) { reuseCorners_ = on; }

    void update(float dt);

    // Searches waiting for their turn.

private:
    struct Worker;
    static constexpr int kChunk = 1024;
    dtCrowdAgent& record(int slot) const {
        return chunks_[static_cast<size_t>(slot) / kChunk][static_cast<size_t>(slot) % kChunk];
    }
    bool grow();
    Worker& worker(int index);
    void prepareWorkers();
    void checkPaths(int slot, Worker& w, float dt);
    void search(int slot, Worker& w);
    void findNeighbours(int slot);
    void steer(int slot, Worker& w);
    void avoid(int slot, Worker& w);
    void integrate(int slot, float dt);
    // One collision pass for one agent: pushed out of its neighbours at `from`, to `to`.
    void collide(int slot, const float* from, float* to) const;
    void moveCorridor(int slot, Worker& w);

    // What an agent's corners were found from: its corridor's position, target and path.
    struct CornerKey {
        float pos[3], target[3];
        int npath = 0, ncorners = -1;  // -1: none kept
        std::uint64_t path = 0;
    };
    bool cornersCurrent(int slot) const;
    void keepCorners(int slot);

    int maxAgents_ = 0, limit_ = 0;
    float maxAgentRadius_ = 0;
    const dtNavMesh* mesh_ = nullptr;
    std::vector<std::unique_ptr<dtCrowdAgent[]>> chunks_;
    std::vector<int> freeSlots_;  // a min-heap
    std::vector<int> active_;  // slots walking this update, in slot order
    // Per slot, whether it is taken and whether it walks (active and state kept apart
    // from the records, which are scanned every update and far apart in memory).
    std::vector<std::uint8_t> used_, walking_;
    std::vector<Detail> detail_;
    std::vector<CornerKey> cornerKeys_;
    bool reuseCorners_ = true;
    std::vector<std::uint8_t> queued_, replan_;
    std::vector<int> queue_;
    size_t queueHead_ = 0;
    std::vector<int> searching_;
    std::vector<float> passPos_[2];  // positions during the collision passes, three floats a slot
    NeighbourGrid grid_;
    // Per slot, as the grid was built: x, y, z and height. The neighbour filter reads
    // these instead of whole agent records, which are spread over many cache lines.
    std::vector<float> spots_;
    std::vector<float> radius_, vel_, dvel_;  // per slot, for the neighbour phases
    std::vector<std::unique_ptr<Worker>> workers_;
    dtQueryFilter filter_;
    dtObstacleAvoidanceParams avoidance_{};
    dtObstacleAvoidanceParams farAvoidance_{};
    float halfExtents_[3] = {};
    std::uint64_t frame_ = 0;
    int topologyCursor_ = 0;
};

}  // namespace engine::nav
