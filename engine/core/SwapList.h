#pragma once

#include <vector>

namespace engine {

// The members a service walks every frame (colliders, agents, animators): each
// member keeps its own index, so joining and leaving cost O(1) whatever the count,
// which matters when hundreds of units die in a fight. Order is not kept.
template <typename T, int T::*Slot>
class SwapList {
public:
    void add(T& t) {
        if (t.*Slot >= 0) return;
        t.*Slot = static_cast<int>(items_.size());
        items_.push_back(&t);
    }
    void remove(T& t) {
        const int i = t.*Slot;
        if (i < 0) return;
        T* last = items_.back();
        items_[static_cast<size_t>(i)] = last;
        last->*Slot = i;
        items_.pop_back();
        t.*Slot = -1;
    }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T* operator[](size_t i) const { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T*> items_;
};

}  // namespace engine
