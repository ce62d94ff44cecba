#pragma once

#include <cstddef>
#include <vector>

namespace engine::ui {

// Every live instance of T, so the UI pass finds its canvases, labels and sticks
// without scanning the scene. Members join on construction and leave on
// destruction in O(1) (swap with the last), so the list has no stable order.
template <typename T>
class Registered {
public:
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;

    static size_t registeredCount() { return list().size(); }
    // Only for fully constructed members (the pass, never a constructor).
    static T& registeredAt(size_t i) { return static_cast<T&>(*list()[i]); }

protected:
    Registered() {
        index_ = list().size();
        list().push_back(this);
    }
    ~Registered() {
        auto& l = list();
        Registered* last = l.back();
        l[index_] = last;
        last->index_ = index_;
        l.pop_back();
    }

private:
    // Never destroyed: components of an engine that outlives main's statics still leave it.
    static std::vector<Registered*>& list() {
        static auto* l = new std::vector<Registered*>();
        return *l;
    }
    size_t index_ = 0;
};

}  // namespace engine::ui
