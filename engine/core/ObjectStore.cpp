#include "engine/core/ObjectStore.h"

#include <algorithm>
#include <cassert>

namespace engine {

GameObject& ObjectStore::add(std::unique_ptr<GameObject> object) {
    object->creationIndex_ = nextCreationIndex_++;
    objects_.push_back(std::move(object));
    return *objects_.back();
}

GameObject* ObjectStore::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

GameObject* ObjectStore::findByPath(std::string_view path) const {
    if (path.empty() || path[0] != '/') return nullptr;
    path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (const auto& o : objects_) {
        if (o->parent_ || o->name_ != first) continue;
        if (slash == std::string_view::npos) return o.get();
        if (GameObject* c = o->findChild(path.substr(slash + 1))) return c;
    }
    return nullptr;
}

void ObjectStore::drop(const std::vector<GameObject*>& removed) {
    if (removed.empty()) return;
    holes_.clear();
    for (GameObject* o : removed) {
        auto it = std::lower_bound(objects_.begin(), objects_.end(), o,
                                   [](const std::unique_ptr<GameObject>& a, const GameObject* b) {
                                       return a->creationIndex_ < b->creationIndex_;
                                   });
        assert(it != objects_.end() && it->get() == o);
        holes_.push_back(static_cast<size_t>(it - objects_.begin()));
    }
    std::sort(holes_.begin(), holes_.end());
    size_t to = holes_.front(), hole = 0;
    for (size_t from = to; from < objects_.size(); ++from) {
        if (hole < holes_.size() && holes_[hole] == from) {
            objects_[from].reset();
            ++hole;
        } else {
            objects_[to++] = std::move(objects_[from]);
        }
    }
    objects_.resize(to);
}

void ObjectStore::dropReleased() {
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !ObjectSlots::alive(o->id_); });
}

void ObjectStore::trackPlacement(GameObject& object) {
    if (object.placement_) return;
    std::uint32_t at;
    if (!freePlacements_.empty()) {
        at = freePlacements_.back();
        freePlacements_.pop_back();
    } else {
        at = static_cast<std::uint32_t>(placements_.size());
        placements_.emplace_back();
    }
    object.placement_ = at + 1;
    object.copyPlacement();
}

void ObjectStore::releasePlacement(GameObject& object) {
    if (!object.placement_) return;
    freePlacements_.push_back(object.placement_ - 1);
    object.placement_ = 0;
}

}  // namespace engine
