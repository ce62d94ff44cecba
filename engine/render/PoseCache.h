#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Mat4.h"
#include "engine/render/PoseSource.h"

namespace engine::render {

// One model's body poses by clip and phase rounded to 1/kSteps of the clip: a horde
// of a model running the same clip is posed a few dozen times, not once a unit. A
// step is under 1/120 of a cycle from the phase asked for, less than a frame of any
// clip the game plays.
class PoseCache {
public:
    static constexpr int kSteps = 64;

    // The step nearest a phase in 0..1; -1 outside that (such a pose is not kept).
    static int step(float phase);
    static float phaseOf(int step) { return static_cast<float>(step) / kSteps; }

    // The part matrices kept for the clip at the step, or null.
    const Mat4* find(ClipId clip, int step) const;
    // Room for `parts` matrices of the clip at the step, to be filled by the caller now.
    Mat4* add(ClipId clip, int step, std::size_t parts);
    // Where the build numbered `build` put the clip's pose at the step in its frame's pose
    // list, -1 until it sets it: units at the same point of a clip share one copy.
    std::int32_t& placed(ClipId clip, int step, std::uint64_t build);
    // Forgets every pose, keeping the memory; `source` names what poses from now on.
    void reset(const void* source);
    const void* source() const { return source_; }
    std::size_t size() const { return matrices_.size(); }

private:
    const void* source_ = nullptr;
    std::vector<std::int32_t> first_;  // [clip * (kSteps + 1) + step]: first matrix, or -1
    std::vector<Mat4> matrices_;
    std::vector<std::uint64_t> placedBy_;  // [as first_]: the build placedAt_ is from
    std::vector<std::int32_t> placedAt_;
};

}  // namespace engine::render
