#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SwapList.h"
#include "engine/nav/NavWorld.h"

namespace engine {

class NavMeshAgent;
class NavSystem;

template <>
struct EnumNames<nav::Avoidance> {
    static constexpr const char* names[] = {"None", "Low", "Medium", "High"};
};

// Static level geometry the navigation mesh is built from: a box (buildings,
// kerbs, walls) or a flat ground rectangle, in the object's world pose.
class NavGeometry : public Component {
public:
    enum class Shape { Box, Ground };
    Shape shape = Shape::Box;
    Vec3 size{1, 1, 1};  // full extents before the object's scale

    static void describe(Fields& f);
    void addTo(nav::StaticGeometry& g) const;
};

template <>
struct EnumNames<NavGeometry::Shape> {
    static constexpr const char* names[] = {"Box", "Ground"};
};

// An off-mesh link from this object's position to `end` (a world point, or the
// position of `endObject` when set).
class NavLink : public Component {
public:
    Vec3 end{};
    Ref<GameObject> endObject;
    float radius = 0.6f;
    bool bidirectional = true;

    static void describe(Fields& f);
    nav::OffMeshLink link() const;
};

// Optional, once per scene: how the mesh is built and how crowds steer.
class NavMeshSettings : public Component {
public:
    // Read when the mesh is built, after every scene load (nav::NavSettings says the units).
    nav::NavSettings settings;
    static void describe(Fields& f);
};

// A navigation-mesh agent on its object: destination, velocity, base offset,
// speed and off-mesh link traversal. The body stands `baseOffset` above the
// agent's point on the mesh.
class NavMeshAgent : public Component {
public:
    // What the crowd is handed when the agent is placed (the designer's speed, acceleration,
    // radius, height, stopping distance and link traversal: nav::AgentParams says the units).
    // Read at enable; setSpeed and setAutoTraverseOffMeshLink change the placed agent live.
    nav::AgentParams params;
    float baseOffset = 0.0f;   // metres the body stands above the mesh; read live, every step
    float angularSpeed = 720.0f;  // degrees per second the body turns toward where it walks; read live

    static void describe(Fields& f);
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    void setDestination(Vec3 target);
    Vec3 destination() const;
    Vec3 velocity() const;
    void setSpeed(float s);
    void setAutoTraverseOffMeshLink(bool on);
    bool isOnOffMeshLink() const;
    Vec3 offMeshLinkStart() const;
    Vec3 offMeshLinkEnd() const;
    // The game carried the body across: the agent resumes its path at the link's end.
    void completeOffMeshLink();
    void warp(Vec3 position);
    bool placed() const { return id_ >= 0; }
    nav::AgentId id() const { return id_; }
    float remainingDistance() const;
    // Cheaper steering while nothing the player could see or meet depends on it.
    void setDetail(nav::Detail detail);

private:
    friend class NavSystem;
    NavSystem* system_ = nullptr;
    nav::AgentId id_ = -1;
    bool hasPendingDestination_ = false;
    Vec3 pendingDestination_{};
    int listIndex_ = -1;
    bool everUnplaced_ = false;
    // The rotation the navigation step left; anything else means game code turned the
    // body itself since, and that turn wins for the frame.
    bool hasFacing_ = false;
    Quat facing_{};
};

// What the navigation did in a run, for the end-of-run report.
struct NavStats {
    long long unplaced = 0;     // agents that could not be placed on the mesh at some point
    long long unplacedNow = 0;  // of those, still off the mesh
    long long refusedDestinations = 0, redirectedDestinations = 0;
    long long stalledLeaders = 0;
    double facingAway = 0;  // share of moving agents facing more than 45 degrees off their travel
};


// Owns the navigation world of the running scene: builds the mesh from the
// scene's geometry after every load, steps the crowd in the navigation stage and
// writes agent positions back to their objects.
class NavSystem {
public:
    explicit NavSystem(Engine& engine);
    // What the mesh is built from: every active NavGeometry and NavLink, and the settings.
    struct Input {
        nav::StaticGeometry geometry;
        std::vector<nav::OffMeshLink> links;
        nav::NavSettings settings;
        const GameObject* settingsObject = nullptr;  // where the settings were written, for errors
    };
    Input collect() const;
    // Builds from what collect() finds now in the scene.
    bool rebuild();
    nav::NavWorld& world() { return world_; }
    void add(NavMeshAgent& a);
    void remove(NavMeshAgent& a);
    // The crowd steps on every n-th frame, over the time since its last step, and drawing
    // blends its bodies between steps: at 30 Hz it costs about 40 % less CPU at 4,000
    // units than on every frame, and the game plays the same (docs/designer-values.md).
    static constexpr int kFramesPerStep = 2;
    void setFramesPerStep(int frames) { framesPerStep_ = frames < 1 ? 1 : frames; }
    // A leader that game code moves along the surface got stuck and chose a new way.
    void noteStalledLeader() { ++stalledLeaders_; }
    NavStats stats() const;

private:
    // What one step does to an agent's object.
    struct Move {
        GameObject* object = nullptr;
        bool turn = false, move = false;
        Quat rotation;
        Vec3 position;
    };
    void step();
    void place(NavMeshAgent& a);
    // Reads only: the world, the agent and its object (the agent's facing memory aside).
    void plan(NavMeshAgent& a, float dt, Move& m) const;
    static void apply(NavMeshAgent& a, const Move& m);
    Engine& engine_;
    nav::NavWorld world_;
    SwapList<NavMeshAgent, &NavMeshAgent::listIndex_> agents_;
    std::vector<Move> moves_;  // by list index, kept between steps
    long long unplaced_ = 0;
    long long stalledLeaders_ = 0;
    size_t unplacedInList_ = 0;  // listed agents with no place on the mesh, tried again on a schedule
    static constexpr int kRetrySteps = 8;
    int retryCountdown_ = 0;
    int framesPerStep_ = kFramesPerStep;
    int framesWaited_ = 0;  // since the crowd's last step
    float waitedDt_ = 0;
};

// Adds "nav" (NavStats) to the report of a run that has a navigation mesh.
void writeNavReport(Engine& engine, nlohmann::json& report);

}  // namespace engine

namespace engine {

// Keeps an object that game code moves directly (the leader under the joystick)
// on walkable ground: streets, not through buildings.
class StayOnNavMesh : public Component {
public:
    void lateUpdate() override;
    // True once the object has been held by walls for a while: over the last few
    // seconds it got a small part of the way it was moved. Cleared by takeStall.
    bool takeStall() {
        bool s = stalled_;
        stalled_ = false;
        if (s) asked_ = got_ = window_ = 0;
        return s;
    }

private:
    bool placed_ = false;
    Vec3 last_{};  // where it last stood on the mesh
    float asked_ = 0, got_ = 0, window_ = 0;
    bool stalled_ = false;
};

}  // namespace engine
