#include "engine/core/GameObject.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/Engine.h"
#include "engine/core/ObjectPath.h"

namespace engine {

// ---- slots -------------------------------------------------------------------

ObjectSlots::Id ObjectSlots::acquire(GameObject* object) {
    auto& s = slots_;
    std::uint32_t index;
    // A freed index comes back with the generation release() left on it: one released at
    // generation 4 returns at 5, so an old id differs from the new one.
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(s.size());
        s.push_back({});
    }
    s[index].object = object;
    return {index, s[index].generation};
}

void ObjectSlots::release(Id id) {
    // Without this guard a second release of the same id would put its index on the free list
    // twice, and two objects would share a slot.
    if (!alive(id)) return;
    auto& slot = slots_[id.index];
    slot.object = nullptr;
    if (++slot.generation == 0) slot.generation = 1;
    free_.push_back(id.index);
}

// ---- components --------------------------------------------------------------

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Told of every change, even on an inactive object; the callbacks below wait until the
    // component is awoken and its object active.
    object_->engine().hookStateChanged(*this);
    if (!awoken_ || !object_->activeInHierarchy()) return;
    if (on && (type_->hooks() & HookOnEnable)) onEnable();
    if (!on && (type_->hooks() & HookOnDisable)) onDisable();
}

void Component::startRoutine(Routine routine) { object_->engine().startRoutine(*this, std::move(routine)); }

// ---- objects -------------------------------------------------------------------

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
    // Not standard-layout, but members sit in declaration order on every compiler we build with.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(GameObject, tagList_) + sizeof(TagList*) <= 64, "the placement fills the first cache line");
#pragma GCC diagnostic pop
}

GameObject::~GameObject() = default;

void GameObject::copyPlacement() {
    Placement& p = engine_->objects_.placement(placement_ - 1);
    p.position = localPosition_;
    p.active = activeInHierarchy_;
    p.version = p.version + 1;
    p.rotation = localRotation_;
    p.scale = localScale_;
    p.parent = !parent_ ? 0 : parent_->placement_ ? parent_->placement_ : Placement::kUntracked;
}

std::uint32_t GameObject::trackPlacement() {
    // Ancestors first, so that each copy names its parent's.
    if (parent_ && !parent_->placement_) parent_->trackPlacement();
    if (!placement_) engine_->addPlacement(*this);
    return placement_ - 1;
}

// For changes of position, parent or activity. Rotation and scale need only posed(): NearestIndex
// reads parented objects' positions live, so turning a parent leaves its grid valid.
void GameObject::moved() {
    if (passStamps_) tagList_->markMoved();  // the pass's end moves the version on
    else ++tagList_->version;
    posed();
}

void GameObject::setTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    engine_->tagChanged(*this, old);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

// Parents settle before their children. A child with activeSelf_ false is already inactive when
// its parent goes inactive, so it gets no second activeChanged.
void GameObject::refreshActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        moved();
        engine_->activeChanged(*this, now);
    }
    for (GameObject* c : children_) c->refreshActiveInHierarchy(activeInHierarchy_);
}

Mat4 GameObject::worldMatrix() const {
    // Stamps start at 1 and worldStamp_ at 0, so the first call computes. If this was cached at 5
    // and the parent then moves at 9, the stamp reads 9 and the matrix is rebuilt. Despite const,
    // this writes the caches of the object and its ancestors.
    const std::uint64_t stamp = poseStamp();
    if (stamp != worldStamp_) {
        Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
        world_ = parent_ ? parent_->worldMatrix() * local : local;
        worldStamp_ = stamp;
    }
    return world_;
}

Vec3 GameObject::position() const {
    return parent_ ? parent_->worldMatrix().transformPoint(localPosition_) : localPosition_;
}

void GameObject::setPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->worldMatrix().inverse().transformPoint(world) : world;
    moved();
}

Quat GameObject::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void GameObject::setRotation(Quat world) {
    localRotation_ = parent_ ? (parent_->rotation().conjugate() * world).normalized() : world;
    posed();
}

Vec3 GameObject::lossyScale() const { return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_; }

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    // Refusing itself and its descendants keeps the tree free of cycles, on which root() and
    // poseStamp() would never end.
    if (parent == parent_ || parent == this || (parent && parent->isDescendantOf(*this))) return;
    // Read before parent_ changes, while the old parent still defines the world pose.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    // A tracked object's copy names its parent's, so the new parent keeps one too.
    if (placement_ && parent_ && !parent_->placement_) parent_->trackPlacement();
    posed();
    if (parent_) parent_->children_.push_back(this);
    moved();
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
        // A world scale of 6 under a parent scale of 2 becomes 3; where the parent's is almost
        // zero, the world value is kept undivided.
        auto div = [](float a, float b) { return std::abs(b) > 1e-12f ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        posed();
    }
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

GameObject* GameObject::findChild(std::string_view path) const { return childAlong(*this, path); }

bool GameObject::isDescendantOf(const GameObject& ancestor) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

GameObject& GameObject::root() {
    GameObject* r = this;
    while (r->parent_) r = r->parent_;
    return *r;
}

Component& GameObject::addComponent(const ComponentType& type) {
    std::unique_ptr<Component> c = type.create();
    Component& ref = *c;
    // Set before componentAdded, since the component reaches its engine and hooks through these
    // two pointers.
    c->object_ = this;
    c->type_ = &type;
    components_.push_back(std::move(c));
    engine_->componentAdded(ref);
    return ref;
}

}  // namespace engine
