#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Ref.h"
#include "engine/math/Mat4.h"

namespace engine {

class Engine;
struct ObjectSource;
struct TagList;

// An object's placement as a pass over thousands of objects reads it, kept in a packed
// array by the engine for the objects that asked (see GameObject::trackPlacement):
// copied on every change, so that such a pass reads the array straight through
// instead of waiting on each object's own cache line.
struct Placement {
    static constexpr std::uint32_t kUntracked = UINT32_MAX;
    static constexpr std::uint32_t kNoVersion = UINT32_MAX;  // above every version
    Vec3 position;  // local, as the object's
    std::uint32_t active : 1 = 0;  // activeInHierarchy
    // Moves on (wrapping) with every copy, so a reader can tell whether it changed.
    std::uint32_t version : 31 = 0;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    // The parent's index in the array plus one; 0 without a parent, kUntracked for a
    // parent that keeps no copy.
    std::uint32_t parent = 0;
};

// A scene object: name, tag, active flag, a transform in its parent's space,
// children and components. Created and owned by the Engine. It starts on a cache
// line, and its placement (parent, active flags, local transform, tag list) fills that
// first line, so a pass over thousands of objects reads one line of each.
class alignas(64) GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Removal asked (it happens at the end of the frame); the object still answers until then.
    bool removalPending() const { return removalPending_; }
    bool alive() const { return ObjectSlots::alive(id_); }

    // Transform. Local values are in the parent's space; world values in the scene's.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        moved();
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) {
        localRotation_ = q;
        posed();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        posed();
    }
    // Moves on whenever the world pose may have changed (this object's transform or a
    // parent's), so that whoever keeps a copy of the pose redoes it only then.
    std::uint64_t poseStamp() const { return parent_ ? std::max(poseStamp_, parent_->poseStamp()) : poseStamp_; }
    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 lossyScale() const;
    Mat4 worldMatrix() const;
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    // Turns so that forward points at the target, with world up.
    void lookAt(Vec3 target) { setRotation(Quat::lookRotation(target - position())); }

    GameObject* parent() const { return parent_; }
    // With worldPositionStays the object keeps its world pose under the new parent.
    void setParent(GameObject* parent, bool worldPositionStays = true);
    const std::vector<GameObject*>& children() const { return children_; }
    // A direct child by name, or a path of names "A/B/C".
    GameObject* findChild(std::string_view path) const;
    bool isDescendantOf(const GameObject& ancestor) const;
    GameObject& root();

    template <typename T>
    T& addComponent();
    Component& addComponent(const ComponentType& type);
    template <typename T>
    T* getComponent() const;
    template <typename T>
    T* getComponentInChildren() const;
    template <typename T>
    void getComponentsInChildren(std::vector<T*>& out) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Keeps a copy of this object's placement, and of its ancestors', in the engine's
    // packed array from now until the object goes; returns its index there.
    std::uint32_t trackPlacement();

    Ref<GameObject> ref() { return Ref<GameObject>(this); }
    ObjectSlots::Id id() const { return id_; }
    // Order of creation across the whole run; searches list objects in this order.
    std::uint64_t creationIndex() const { return creationIndex_; }
    Engine& engine() const { return *engine_; }
    const std::shared_ptr<const ObjectSource>& source() const { return source_; }

private:
    friend class Engine;
    friend class TagIndex;
    friend class ObjectStore;
    friend class Routines;
    friend class SceneLoader;
    GameObject(Engine& engine, std::string name);
    void refreshActiveInHierarchy(bool parentActive);
    void moved();
    void posed() {
        // In a pose pass (Engine::PosePass) the stamps come from the range set aside for it,
        // each object counting on from the range's start: no thread writes a shared counter.
        if (!passStamps_) poseStamp_ = ++lastPoseStamp_;
        else poseStamp_ = poseStamp_ >= passStamps_ ? poseStamp_ + 1 : passStamps_;
        if (placement_) copyPlacement();
    }
    void copyPlacement();
    inline static std::uint64_t lastPoseStamp_ = 0;
    inline static std::uint64_t passStamps_ = 0;  // the running pose pass's first stamp, or 0

    // The first cache line: the placement, and the tag list whose version every move bumps.
    GameObject* parent_ = nullptr;
    Vec3 localPosition_{};
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool removalPending_ = false;
    bool keepAlive_ = false;
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    std::uint32_t placement_ = 0;  // its index in the engine's placements plus one, 0 for none
    TagList* tagList_ = nullptr;

    // Every change writes the stamp; the engine sits beside it for the packed copy.
    std::uint64_t poseStamp_ = ++lastPoseStamp_;
    Engine* engine_;
    mutable std::uint64_t worldStamp_ = 0;  // the stamp world_ was computed at
    mutable Mat4 world_;
    ObjectSlots::Id id_{};
    std::uint64_t creationIndex_ = 0;
    std::uint32_t routineCount_ = 0;  // its components' routines still running
    std::string name_;
    std::string tag_;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<const ObjectSource> source_;  // the data it was made from, for copies
};

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

template <typename T>
Ref<T>::Ref(T* target) {
    if (!target) return;
    ptr_ = target;
    if constexpr (std::is_base_of_v<GameObject, T>)
        id_ = target->id();
    else
        id_ = target->gameObject().id();
}

template <typename T>
T& GameObject::addComponent() {
    return static_cast<T&>(addComponent(ComponentType::of<T>()));
}

namespace detail {
// dynamic_cast<T*> of a component, remembered per class of component: hot game code asks
// objects for their components every step, and a failed cast walks the whole class tree.
// A class fixes where its T lies in it, so the cast is an offset once it has been seen.
template <typename T>
T* componentAs(Component& c) {
    constexpr std::ptrdiff_t kNotT = std::numeric_limits<std::ptrdiff_t>::min();
    struct Seen {
        const std::type_info* type;
        std::ptrdiff_t offset;
    };
    constexpr std::size_t kSlots = 32;
    thread_local Seen seen[kSlots] = {};
    const std::type_info* type = &typeid(c);
    std::size_t at = (reinterpret_cast<std::uintptr_t>(type) >> 4) % kSlots;
    for (std::size_t probe = 0; probe < kSlots; ++probe, at = (at + 1) % kSlots) {
        if (seen[at].type == type) {
            if (seen[at].offset == kNotT) return nullptr;
            return reinterpret_cast<T*>(reinterpret_cast<char*>(&c) + seen[at].offset);
        }
        if (!seen[at].type) break;
    }
    T* t = dynamic_cast<T*>(&c);
    if (!seen[at].type)  // a full table just casts
        seen[at] = {type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(&c) : kNotT};
    return t;
}
}  // namespace detail

template <typename T>
T* GameObject::getComponent() const {
    for (const auto& c : components_)
        if (T* t = detail::componentAs<T>(*c)) return t;
    return nullptr;
}

template <typename T>
T* GameObject::getComponentInChildren() const {
    if (auto* t = getComponent<T>()) return t;
    for (GameObject* child : children_)
        if (auto* t = child->getComponentInChildren<T>()) return t;
    return nullptr;
}

template <typename T>
void GameObject::getComponentsInChildren(std::vector<T*>& out) const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (GameObject* child : children_) child->getComponentsInChildren(out);
}

}  // namespace engine

#include "engine/core/RefField.h"
