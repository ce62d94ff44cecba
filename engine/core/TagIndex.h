#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/TagHash.h"

namespace engine {

class GameObject;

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

// Every object by its tag, each list in creation order, so that tag searches list
// objects as they were made and a removed one is found by binary search.
class TagIndex {
public:
    // A new object joins its tag's list at the end (it is the newest).
    void add(GameObject& object);
    void changed(GameObject& object, const std::string& oldTag);
    // Objects removed together (in any order): each list is searched once.
    void drop(const std::vector<GameObject*>& removed);
    // One object that was never seen by anything but its load.
    void dropOne(GameObject& object);
    // The end of a pose pass: lists whose objects moved on the workers move their version on.
    void passEnded();

    const TagList* list(std::string_view tag) const;
    // Active objects with this tag, in creation order; `whileRemoving` also checks that each is still alive.
    void active(std::string_view tag, std::vector<GameObject*>& out, bool whileRemoving) const;
    GameObject* firstActive(std::string_view tag) const;

private:
    std::unordered_map<std::string, TagList, TagHash, std::equal_to<>> byTag_;  // node-based: objects keep a pointer to theirs
    std::vector<std::pair<TagList*, size_t>> holes_;
};

}  // namespace engine
