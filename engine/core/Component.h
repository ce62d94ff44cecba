#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace engine {

class GameObject;
class Collider;
class Gui;
class ComponentType;
class Engine;
class ProgressStore;
struct Template;
struct Time;
enum class Key : std::uint16_t;

// Which hooks a component type overrides; the engine keeps one list per hook so
// nothing calls an empty hook on every component.
enum Hook : std::uint32_t {
    HookAwake = 1u << 0,
    HookOnEnable = 1u << 1,
    HookStart = 1u << 2,
    HookUpdate = 1u << 3,
    HookFixedUpdate = 1u << 4,
    HookLateUpdate = 1u << 5,
    HookTriggerEnter = 1u << 6,
    HookGui = 1u << 7,
    HookSceneLoaded = 1u << 8,
    HookOnDisable = 1u << 9,
    HookOnDestroy = 1u << 10,
    // In place of HookUpdate for a type that declares `static constexpr bool
    // kUpdateOnWorkers = true`: its update touches only its own object (pose, components),
    // reads no pose that another update of the pass changes, spawns, removes and
    // (de)activates nothing, logs nothing and draws no random number. Those updates run
    // on the workers after the others.
    HookUpdateOnWorkers = 1u << 11,
};

class Component {
public:
    virtual ~Component() = default;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onTriggerEnter(Collider& other) { (void)other; }
    virtual void onGui(Gui& gui) { (void)gui; }
    virtual void onSceneLoaded(const std::string& sceneName) { (void)sceneName; }
    virtual void onDestroy() {}

    GameObject& gameObject() const { return *object_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Active object and enabled component: only then do its hooks run (defined in GameObject.h).
    inline bool isActiveAndEnabled() const;
    const ComponentType& type() const { return *type_; }

    // Starts a timed routine owned by this component: it ends when the object is removed.
    void startRoutine(Routine routine);

protected:
    // What components most ask of the engine their object lives in, so that two live
    // engines (a tool's, a benchmark's levels) each keep to their own (defined in
    // Engine.h). The ones that only read are safe from an update on the workers.
    Engine& world() const;
    const Time& time() const;
    // The game clock in seconds (the fixed clock during a fixed step).
    float clock() const;
    // Frame time, or the fixed step during a fixed step.
    float deltaTime() const;
    float timeScale() const;
    void setTimeScale(float scale) const;
    bool keyDown(Key key) const;
    ProgressStore& store() const;
    GameObject* instantiate(const Template& t, Vec3 position, Quat rotation = {}) const;
    GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation = {}) const;
    void remove(GameObject& object) const;
    void removeAfter(GameObject& object, float seconds) const;
    GameObject* find(std::string_view name) const;
    std::vector<GameObject*> findWithTag(std::string_view tag) const;
    void findWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    GameObject* findFirstWithTag(std::string_view tag) const;

private:
    friend class GameObject;
    friend class Engine;
    friend class HookLists;
    GameObject* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool awoken_ = false;
    // Its byte in the engine's table of who runs hooks, once it sits in a hook list.
    std::uint32_t hookFlag_ = UINT32_MAX;
};

}  // namespace engine
