#pragma once

#include <cassert>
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
#include "engine/core/HookLists.h"
#include "engine/core/LoadBatches.h"
#include "engine/core/ObjectStore.h"
#include "engine/core/Routines.h"
#include "engine/core/TagIndex.h"
#include "engine/core/TickTimes.h"
#include "engine/core/Time.h"

namespace engine {

class ProgressStore;
class Resources;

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
// routines and the services. Components reach the one their object lives in
// (Component's helpers, defined below); nothing reaches "the" engine, so tests,
// tools and benchmarks may hold several.
class Engine {
public:
    // assetRoot holds scenes/, resources/ and the other asset folders.
    explicit Engine(std::string assetRoot = "");
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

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
    GameObject* find(std::string_view name) const { return objects_.find(name); }
    // "/A/B": a root object named A and its child B (active or not).
    GameObject* findByPath(std::string_view path) const { return objects_.findByPath(path); }
    // Active objects with this tag, in creation order.
    void findWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    std::vector<GameObject*> findWithTag(std::string_view tag) const;
    GameObject* findFirstWithTag(std::string_view tag) const;
    size_t objectCount() const { return objects_.size(); }
    // The tag's objects, active or not, in creation order (null when nothing carries it).
    const TagList* tagList(std::string_view tag) const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_.all(); }
    // The packed placements of the objects that track theirs (GameObject::trackPlacement),
    // current after every change; an index stays the object's until it is removed.
    const std::vector<Placement>& placements() const { return objects_.placements(); }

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
        return drawn_.blended(objects_.placements(), time_.frameCount, drawBlend());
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
    // The mixer the window build plugs in; null goes back to the silent device that
    // the engine's services install (tests and the headless runner keep that one).
    audio::AudioDevice& audio() {
        assert(audio_ && "no audio device: install the engine's services (or audio::installSilentAudio)");
        return *audio_;
    }
    void setAudio(audio::AudioDevice* device) { audio_ = device ? device : silentAudio_; }
    void setSilentAudio(audio::AudioDevice* device) {
        if (audio_ == silentAudio_) audio_ = device;
        silentAudio_ = device;
    }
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
    void hookStateChanged(Component& c) { hooks_.stateChanged(c); }
    void startRoutine(Component& owner, Routine routine) {
        routines_.start(owner, std::move(routine), time_.time, time_.frameCount);
    }
    size_t routineCount() const { return routines_.count(); }
    template <typename F>
    void forEachWithHook(Hook hook, F&& f) const {
        hooks_.forEach(hook, std::forward<F>(f));
    }

    // Loading batches: objects built by a load stay quiet until it succeeds.
    void beginBatch();
    std::vector<GameObject*> endBatch();
    void discardBatch();

private:
    friend class GameObject;
    using HookList = HookLists::List;
    template <void (Component::*H)()>
    void runHook(const HookList& list) {
        hooks_.run<H>(list);
    }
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
    void wake(const std::vector<GameObject*>& created);

    std::string assetRoot_;
    ObjectStore objects_;
    TagIndex tags_;
    HookLists hooks_;
    // The lists the frame runs, by the names its stages use.
    HookList &updateList_ = hooks_.update, &workerUpdateList_ = hooks_.workerUpdate, &fixedList_ = hooks_.fixed,
             &lateList_ = hooks_.late;
    std::vector<std::uint8_t> workerDeferred_;  // by worker update list index: run after the pass
    std::vector<Component*> pendingStart_, startScratch_;
    Routines routines_;
    // Removed this frame, in removal order: compact takes them out of the lists.
    std::vector<GameObject*> destroyed_;
    struct DelayedRemoval {
        ObjectSlots::Id object;
        double due;
    };
    std::vector<DelayedRemoval> delayed_;
    std::vector<GameObject*> removeQueue_, removeScratch_;
    bool needsCompact_ = false;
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
    audio::AudioDevice* silentAudio_ = nullptr;  // a service: it outlives every component
    audio::AudioDevice* audio_ = nullptr;
    LoadBatches batches_;
    bool canQuit_ = false, quitRequested_ = false;
};

// ---- what components call (Component.h) ------------------------------------------

inline Engine& Component::world() const { return object_->engine(); }
inline const Time& Component::time() const { return world().time(); }
inline float Component::clock() const { return static_cast<float>(world().time().time); }
inline float Component::deltaTime() const { return world().time().deltaTime; }
inline float Component::timeScale() const { return world().time().timeScale; }
inline void Component::setTimeScale(float scale) const { world().setTimeScale(scale); }
inline bool Component::keyDown(Key key) const { return world().input().keyDown(key); }
inline ProgressStore& Component::store() const { return world().store(); }
inline GameObject* Component::instantiate(const Template& t, Vec3 position, Quat rotation) const {
    return world().instantiate(t, position, rotation);
}
inline GameObject* Component::instantiate(const GameObject& original, Vec3 position, Quat rotation) const {
    return world().instantiate(original, position, rotation);
}
inline void Component::remove(GameObject& object) const { world().remove(object); }
inline void Component::removeAfter(GameObject& object, float seconds) const { world().removeAfter(object, seconds); }
inline GameObject* Component::find(std::string_view name) const { return world().find(name); }
inline std::vector<GameObject*> Component::findWithTag(std::string_view tag) const { return world().findWithTag(tag); }
inline void Component::findWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    world().findWithTag(tag, out);
}
inline GameObject* Component::findFirstWithTag(std::string_view tag) const { return world().findFirstWithTag(tag); }

}  // namespace engine
