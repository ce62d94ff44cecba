#pragma once

#include <vector>

namespace engine {

class GameObject;

// Objects made by a load that is under way: they stay quiet (no Awake, no lists)
// until it succeeds, and go without a trace if it fails. Loads nest: reading a
// scene loads the templates it names.
class LoadBatches {
public:
    bool open() const { return !batches_.empty(); }
    void begin() { batches_.emplace_back(); }
    void add(GameObject& object) {
        if (!batches_.empty()) batches_.back().push_back(&object);
    }
    // The innermost load is over: what it made, in the order it was made.
    std::vector<GameObject*> end() {
        std::vector<GameObject*> made = std::move(batches_.back());
        batches_.pop_back();
        return made;
    }

private:
    std::vector<std::vector<GameObject*>> batches_;
};

}  // namespace engine
