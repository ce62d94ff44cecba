/*
 * Keeps posed matrices in one flat array, with a table giving where each clip and step begins. A
 * caller rounds its phase with step(), tries find(), and on null calls add() and fills the room.
 * placed() tracks separately where the current build put a pose.
 */
#include "engine/render/PoseCache.h"

#include <cmath>

namespace engine::render {

int PoseCache::step(float phase) {
    if (!(phase >= 0.0f && phase <= 1.0f)) return -1;  // also NaN
    return static_cast<int>(std::lround(phase * kSteps));
}

const Mat4* PoseCache::find(ClipId clip, int step) const {
    // Steps run from 0 to 64, so a clip takes 65 slots: clip 2, step 3 is slot 133.
    const std::size_t at = static_cast<std::size_t>(clip) * (kSteps + 1) + static_cast<std::size_t>(step);
    if (at >= first_.size() || first_[at] < 0) return nullptr;
    return matrices_.data() + first_[at];
}

Mat4* PoseCache::add(ClipId clip, int step, std::size_t parts) {
    const std::size_t at = static_cast<std::size_t>(clip) * (kSteps + 1) + static_cast<std::size_t>(step);
    if (at >= first_.size()) first_.resize(at + 1, -1);
    // An index, not a pointer, because growing matrices_ may move it; pointers handed out earlier
    // end there too.
    first_[at] = static_cast<std::int32_t>(matrices_.size());
    matrices_.resize(matrices_.size() + parts);
    return matrices_.data() + first_[at];
}

std::int32_t& PoseCache::placed(ClipId clip, int step, std::uint64_t build) {
    const std::size_t at = static_cast<std::size_t>(clip) * (kSteps + 1) + static_cast<std::size_t>(step);
    if (at >= placedBy_.size()) {
        placedBy_.resize(at + 1, 0);
        placedAt_.resize(at + 1, -1);
    }
    // A slot left by another build reads as -1 again, so nothing needs clearing between builds.
    if (placedBy_[at] != build) {
        placedBy_[at] = build;
        placedAt_[at] = -1;
    }
    return placedAt_[at];
}

void PoseCache::reset(const void* source) {
    source_ = source;
    first_.clear();
    matrices_.clear();
    placedBy_.clear();
    placedAt_.clear();
}

}  // namespace engine::render
