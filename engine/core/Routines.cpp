#include "engine/core/Routines.h"

namespace engine {

void Routines::start(Component& owner, Routine routine, double clock, std::uint64_t frame) {
    if (routine.done()) return;
    ++owner.gameObject().routineCount_;
    const Routine::Wake wake = routine.wake(clock, frame);
    routines_.push_back({owner.gameObject().id(), false, wake, std::move(routine)});
}

void Routines::run(double clock, std::uint64_t frame) {
    finished_.clear();
    // Index loop: routines started by a resume join this same pass.
    for (size_t i = 0; i < routines_.size(); ++i) {
        {
            const Owned& r = routines_[i];
            // The owner first: an Until wait's condition reads the owner's state.
            if (r.ended || !ObjectSlots::alive(r.owner) || !r.wake.due(clock, frame)) continue;
        }
        // Resuming may start routines and so grow the vector: no reference across it.
        routines_[i].routine.resumeNow();
        Owned& r = routines_[i];
        if (r.routine.done()) {
            r.ended = true;
            finished_.push_back(i);
        } else {
            r.wake = r.routine.wake(clock, frame);
        }
    }
    // Frames go after the pass, first ended first.
    for (size_t i : finished_) {
        Owned& r = routines_[i];
        r.routine = Routine();
        if (GameObject* o = ObjectSlots::get(r.owner)) --o->routineCount_;
    }
    ended_ += finished_.size();
    sweep();
}

void Routines::endOfRemoved(const std::vector<GameObject*>& removed) {
    size_t owned = 0;
    for (GameObject* o : removed) owned += o->routineCount_;
    // Frames go before their objects, first started first.
    for (size_t i = 0; owned > 0 && i < routines_.size(); ++i) {
        Owned& r = routines_[i];
        if (r.ended || ObjectSlots::alive(r.owner)) continue;
        r.ended = true;
        r.routine = Routine();
        ++ended_;
        --owned;
    }
    sweep();
}

void Routines::sweep() {
    if (ended_ < 16 || ended_ * 2 < routines_.size()) return;
    std::erase_if(routines_, [](const Owned& r) { return r.ended; });
    ended_ = 0;
}

}  // namespace engine
