#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/DrawnPoses.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Routine.h"
#include "engine/core/TagHash.h"
#include "engine/core/TickTimes.h"
#include "engine/core/Time.h"

namespace engine {

class ProgressStore;
class Resources;

// The objects that carry one tag, in creation order, and a counter that moves
// whenever one of them is added, removed, (de)activated or moved: nearest-object
// indexes rebuild only when it has.
struct TagList {
    std::vector<GameObject*> objects;
    std::uint64_t version = 0;
    // Moves made on the workers only raise this; the pose pass's end moves version on.
    std::atomic<bool> movedInPass{false};
    void markMoved() {
        // Read first: once raised, the line is only read, not bounced between the workers.
        if (!movedInPass.load(std::memory_order_relaxed)) movedInPass.store(true, std::memory_order_relaxed);
    }
};

class SceneManager;
namespace audio {
class AudioDevice;
}

// Where engine services (physics, navigation, animation, rendering) hook into
// the frame; the order is the tick order every component relies on.
enum class Stage {
    AfterFixedStep,  // trigger contacts, after each fixed step's fixedUpdate
    Navigation,      // crowd update and link traversal
    Animation,       // animation graphs
    Count
};

// The running game: every scene object, the per-hook lists, the clocks, the
// routines and the services. Components reach it through the free functions
// below; tests make one of their own.
class Engine {
public:
    // assetRoot holds scenes/, resources/ and the other asset folders.
    explicit Engine(std::string assetRoot = "");
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the free functions below (world(), time(), instantiate()...) reach: the
    // one whose tick, load or teardown is under way, else the newest one alive. Two live
    // engines (a tool's, a benchmark's) each run their own objects.
    static Engine& current();
    static bool hasCurrent();
    // Makes an engine the current one until the scope ends; scopes nest.
    class Running {
    public:
        explicit Running(Engine& engine);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        Engine* before_;
    };

    // ---- objects
    GameObject& createObject(std::string name = "GameObject", GameObject* parent = nullptr);
    // A copy of a template at a world pose; the spawner may set fields before its first tick.
    GameObject* instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent = nullptr);
    // A copy of a live object, made from the data it was loaded from, at a world pose.
    GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation);
    // Removed at the end of this frame, with its children.
    void remove(GameObject& object);
    // Removed once `seconds` of game time have passed.
    void removeAfter(GameObject& object, float seconds);
    // The root object survives scene loads.
    void keepAlive(GameObject& object);

    // First active object with this name, in creation order.
    GameObject* find(std::string_view name) const;
    // "/A/B": a root object named A and its child B (active or not).
    GameObject* findByPath(std::string_view path) const;
    // Active objects with this tag, in creation order.
    void findWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    std::vector<GameObject*> findWithTag(std::string_view tag) const;
    GameObject* findFirstWithTag(std::string_view tag) const;
    size_t objectCount() const { return objects_.size(); }
    // The tag's objects, active or not, in creation order (null when nothing carries it).
    const TagList* tagList(std::string_view tag) const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    // The packed placements of the objects that track theirs (GameObject::trackPlacement),
    // current after every change; an index stays the object's until it is removed.
    const std::vector<Placement>& placements() const { return placements_; }

    // ---- frames
    // `wallDt` seconds of wall time: the simulation frames due in it (framesDue), each
    // run in the tick order (runFrame). A display faster than the frames runs none.
    void tick(float wallDt) {
        for (int due = framesDue(wallDt); due > 0; --due) runFrame();
    }
    // How many simulation frames `wallDt` of wall time brings; the caller runs them.
    int framesDue(float wallDt) { return engine::framesDue(wallDt, frameAccumulator_); }
    // One simulation frame of the tick order, kFrameStep of wall time long.
    void runFrame();
    const Time& time() const { return time_; }
    void setTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
    Input& input() { return input_; }
    // Starts of components created since the last flush, in creation order.
    void flushStarts();
    // One fixed step alone (fixedUpdate of everything, then trigger contacts), as a
    // frame runs it: for benchmarks and tools that measure the physics step by itself.
    void fixedStep() { runFixedStep(); }
    // Every later tick adds its stages' wall time to `times` (null: none is kept).
    void setTickTimes(TickTimes* times) { tickTimes_ = times; }
    // The game asks to end (a Quit button): the loop that runs it stops after this frame.
    // Only where the platform lets a program end itself (a browser tab does not).
    void requestQuit() {
        if (canQuit_) quitRequested_ = true;
    }
    bool quitRequested() const { return quitRequested_; }
    bool canQuit() const { return canQuit_; }
    void setCanQuit(bool on) { canQuit_ = on; }

    // While a pose pass is open, the workers may move, turn and scale objects: each object
    // on one thread only, none whose ancestors the pass moves, and nothing may read the
    // pose of an object that another thread moves. One at a time, on the main thread.
    class PosePass {
    public:
        explicit PosePass(Engine& engine);
        ~PosePass();
        PosePass(const PosePass&) = delete;
        PosePass& operator=(const PosePass&) = delete;

    private:
        Engine& engine_;
    };

    // ---- drawing: where objects are drawn between the last two frames; never for play
    // How far the wall clock is from the last frame toward the next (0 to 1).
    float drawBlend() const { return static_cast<float>(frameAccumulator_ / kFrameStep); }
    // The placements (above) as drawn now.
    const std::vector<Placement>& drawnPlacements() {
        drawing_ = true;
        return drawn_.blended(placements_, time_.frameCount, drawBlend());
    }
    // An object's world position and rotation as drawn now; from the first call on the
    // object keeps a placement copy, and is drawn where it stands until it has two.
    Vec3 drawnPosition(GameObject& object);
    Quat drawnRotation(GameObject& object);

    // ---- services
    Resources& resources() { return *resources_; }
    SceneManager& scenes() { return *scenes_; }
    const std::string& assetRoot() const { return assetRoot_; }
    ProgressStore& store();
    bool hasStore() const { return store_ != nullptr; }
    void setStore(ProgressStore* store) { store_ = store; }
    // The mixer the window build plugs in; null goes back to the silent device
    // every engine starts with (tests and the headless runner keep that one).
    audio::AudioDevice& audio() { return *audio_; }
    void setAudio(audio::AudioDevice* device);
    void addSystem(Stage stage, std::function<void()> system);
    // One object of type T per engine, made on first use (from the engine when T
    // takes one): the services and the lists they keep of their components, so
    // that a frame walks those rather than every object.
    template <typename T>
    T& service() {
        auto it = services_.find(typeid(T));
        if (it != services_.end()) return *static_cast<T*>(it->second.get());
        std::shared_ptr<T> made;
        if constexpr (std::is_constructible_v<T, Engine&>) made = std::make_shared<T>(*this);
        else made = std::make_shared<T>();
        T& ref = *made;
        services_.emplace(typeid(T), std::move(made));
        serviceOrder_.push_back(typeid(T));
        return ref;
    }
    template <typename T>
    T* findService() {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    void addSceneLoadedListener(std::function<void(const std::string&)> listener);

    // Called by the scene manager: everything but kept objects and the new scene's roots goes, at once.
    void removeAllButKept(const std::vector<GameObject*>& newRoots = {});
    void notifySceneLoaded(const std::string& sceneName);

    // ---- for the engine's own parts
    void componentAdded(Component& c);
    void activeChanged(GameObject& object, bool nowActive);
    void tagChanged(GameObject& object, const std::string& oldTag);
    // A component's enabled flag or its object's activity changed.
    void hookStateChanged(Component& c) {
        if (c.hookFlag_ != kNoFlag && hookFlags_[c.hookFlag_] != kFlagRemoved)
            hookFlags_[c.hookFlag_] = c.isActiveAndEnabled() ? kFlagRuns : kFlagIdle;
    }
    void startRoutine(Component& owner, Routine routine);
    size_t routineCount() const { return routines_.size() - endedRoutines_; }
    template <typename F>
    void forEachWithHook(Hook hook, F&& f) const {
        const HookList& list = hookList(hook);
        for (size_t i = 0; i < list.size(); ++i)
            if (hookFlags_[list[i].flag] == kFlagRuns) f(*list[i].component);
    }

    // Loading batches: objects built by a load stay quiet until it succeeds.
    void beginBatch();
    std::vector<GameObject*> endBatch();
    void discardBatch();

private:
    friend class GameObject;
    // A hook list holds the started components with that hook, in start order, removed
    // ones included until a sweep; a loop reads each one's byte in hookFlags_ (packed,
    // kept equal to isActiveAndEnabled) and touches only the components that run.
    struct HookEntry {
        Component* component;
        GameObject* object;
        std::uint32_t flag;
    };
    using HookList = std::vector<HookEntry>;
    static constexpr std::uint32_t kNoFlag = UINT32_MAX;
    static constexpr std::uint32_t kListHooks =
        HookUpdate | HookUpdateOnWorkers | HookFixedUpdate | HookLateUpdate | HookGui | HookSceneLoaded;
    enum : std::uint8_t { kFlagIdle, kFlagRuns, kFlagRemoved };
    template <void (Component::*H)()>
    void runHook(const HookList& list) {
        // The hooks are short and the components scattered: fetch a few ahead, the
        // component for its call and its object's placement line for what it reads.
        constexpr size_t ahead = 6;
        for (size_t i = 0; i < list.size(); ++i) {
            if (i + ahead < list.size() && hookFlags_[list[i + ahead].flag] == kFlagRuns) {
                __builtin_prefetch(list[i + ahead].component);
                __builtin_prefetch(list[i + ahead].object);
            }
            if (hookFlags_[list[i].flag] == kFlagRuns) (list[i].component->*H)();
        }
    }
    HookList& hookList(Hook hook);
    const HookList& hookList(Hook hook) const;
    void runFixedStep();
    void lap(TickTimes::Stage stage) {
        if (timing_) timing_->lap(stage);
    }
    void runUpdatesOnWorkers();
    void runRoutines();
    void processRemovals();
    void destroyNow(GameObject& object);
    void addPlacement(GameObject& object);
    void compact();
    void sweepHookLists();
    void dropFromTagLists();
    void endRoutinesOfRemoved();
    void sweepRoutines();
    void dropFromObjects();
    void wake(const std::vector<GameObject*>& created);

    std::string assetRoot_;
    std::vector<Placement> placements_;
    std::vector<std::uint32_t> freePlacements_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::unordered_map<std::string, TagList, TagHash, std::equal_to<>> byTag_;  // node-based: objects keep a pointer to theirs
    HookList updateList_, workerUpdateList_, fixedList_, lateList_, guiList_, sceneLoadedList_;
    std::vector<std::uint8_t> hookFlags_;
    std::vector<std::uint8_t> workerDeferred_;  // by worker update list index: run after the pass
    std::vector<std::uint32_t> freeFlags_;     // reusable: no list names them any more
    std::vector<std::uint32_t> removedFlags_;  // of removed components, free after the next sweep
    size_t removedHookEntries_ = 0;
    std::vector<Component*> pendingStart_, startScratch_;
    // In start order. An ended routine stays as an empty entry until a sweep, so that
    // ending one costs no shift of the rest.
    struct OwnedRoutine {
        ObjectSlots::Id owner;
        bool ended = false;
        Routine::Wake wake;
        Routine routine;
    };
    std::vector<OwnedRoutine> routines_;
    size_t endedRoutines_ = 0;
    std::vector<size_t> finishedScratch_;
    // Removed this frame, in removal order: compact takes them out of the lists.
    std::vector<GameObject*> destroyed_;
    std::vector<std::pair<TagList*, size_t>> tagHoles_;
    std::vector<size_t> objectHoles_;
    struct DelayedRemoval {
        ObjectSlots::Id object;
        double due;
    };
    std::vector<DelayedRemoval> delayed_;
    std::vector<GameObject*> removeQueue_, removeScratch_;
    bool needsCompact_ = false;
    std::uint64_t nextCreationIndex_ = 1;
    Time time_;
    double accumulator_ = 0;       // scaled time toward the next fixed step
    double frameAccumulator_ = 0;  // wall time toward the next frame
    DrawnPoses drawn_;
    bool drawing_ = false;  // something draws: frames keep what drawing blends between
    Input input_;
    std::vector<std::function<void()>> systems_[static_cast<int>(Stage::Count)];
    TickTimes* tickTimes_ = nullptr;
    TickTimes* timing_ = nullptr;  // the counter of the tick under way, if any
    std::vector<std::function<void(const std::string&)>> sceneLoadedListeners_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::type_index> serviceOrder_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<SceneManager> scenes_;
    ProgressStore* store_ = nullptr;
    std::unique_ptr<audio::AudioDevice> silentAudio_;
    audio::AudioDevice* audio_ = nullptr;
    std::vector<std::vector<GameObject*>> batches_;  // nested: loading a template validates it
    bool canQuit_ = false, quitRequested_ = false;
};

// ---- what components call --------------------------------------------------

inline Engine& world() { return Engine::current(); }
inline const Time& time() { return Engine::current().time(); }
// The game clock in seconds (the fixed clock during a fixed step).
inline float clock() { return static_cast<float>(Engine::current().time().time); }
// Frame time, or the fixed step during a fixed step.
inline float deltaTime() { return Engine::current().time().deltaTime; }
inline void setTimeScale(float s) { Engine::current().setTimeScale(s); }
inline float timeScale() { return Engine::current().time().timeScale; }
inline bool keyDown(Key k) { return Engine::current().input().keyDown(k); }
inline ProgressStore& store() { return Engine::current().store(); }

inline GameObject* instantiate(const Template& t, Vec3 position, Quat rotation = {}) {
    return Engine::current().instantiate(t, position, rotation);
}
inline GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation = {}) {
    return Engine::current().instantiate(original, position, rotation);
}
inline void remove(GameObject& object) { Engine::current().remove(object); }
inline void removeAfter(GameObject& object, float seconds) { Engine::current().removeAfter(object, seconds); }
inline GameObject* find(std::string_view name) { return Engine::current().find(name); }
inline std::vector<GameObject*> findWithTag(std::string_view tag) { return Engine::current().findWithTag(tag); }
inline void findWithTag(std::string_view tag, std::vector<GameObject*>& out) {
    Engine::current().findWithTag(tag, out);
}
inline GameObject* findFirstWithTag(std::string_view tag) { return Engine::current().findFirstWithTag(tag); }

}  // namespace engine
