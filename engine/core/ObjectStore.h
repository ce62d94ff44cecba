#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

// Owns every object, in creation order, and the packed placements of those that track
// theirs. Removed objects are taken out together, each found by binary search on its
// creation index, so the work follows the removals rather than the scene.
class ObjectStore {
public:
    using List = std::vector<std::unique_ptr<GameObject>>;

    // Takes a new object, the newest: it gets the next creation index.
    GameObject& add(std::unique_ptr<GameObject> object);
    const List& all() const { return objects_; }
    size_t size() const { return objects_.size(); }
    List::const_iterator begin() const { return objects_.begin(); }
    List::const_iterator end() const { return objects_.end(); }
    GameObject* operator[](size_t i) const { return objects_[i].get(); }
    // First active object with this name, in creation order.
    GameObject* find(std::string_view name) const;
    // "/A/B": a root object named A and its child B (active or not).
    GameObject* findByPath(std::string_view path) const;
    // Deletes objects removed together (in any order), in creation order as they sit.
    void drop(const std::vector<GameObject*>& removed);
    // Deletes every object whose slot is released (what a failed load made).
    void dropReleased();
    void clear() { objects_.clear(); }

    // An index in placements() for the object, kept until it is removed.
    void trackPlacement(GameObject& object);
    void releasePlacement(GameObject& object);
    Placement& placement(std::uint32_t index) { return placements_[index]; }
    const std::vector<Placement>& placements() const { return placements_; }

private:
    List objects_;
    std::uint64_t nextCreationIndex_ = 1;
    std::vector<size_t> holes_;
    std::vector<Placement> placements_;
    std::vector<std::uint32_t> freePlacements_;
};

}  // namespace engine
