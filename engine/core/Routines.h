#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace engine {

// The running routines, in start order, each owned by an object: one that outlives
// its owner ends with it. An ended routine stays as an empty entry until a sweep,
// so that ending one costs no shift of the rest.
class Routines {
public:
    // `clock` and `frame` are the owner's engine's now: the routine's first wait counts from them.
    void start(Component& owner, Routine routine, double clock, std::uint64_t frame);
    // Resumes every routine whose wait is over at this clock and frame.
    void run(double clock, std::uint64_t frame);
    // Ends the routines of objects just removed (their frames may hold references into them).
    void endOfRemoved(const std::vector<GameObject*>& removed);
    size_t count() const { return routines_.size() - ended_; }
    void clear() { routines_.clear(); }

private:
    struct Owned {
        ObjectSlots::Id owner;
        bool ended = false;
        Routine::Wake wake;
        Routine routine;
    };
    void sweep();

    std::vector<Owned> routines_;
    size_t ended_ = 0;
    std::vector<size_t> finished_;
};

}  // namespace engine
