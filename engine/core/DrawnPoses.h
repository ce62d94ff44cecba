#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

// Where drawing puts the objects that keep a placement copy: between the copies their
// last two changes left, so that motion the simulation steps at fixed rates (frames at
// 60 a second, the crowd at its own slower rate) reads smooth at any display rate. The
// simulation never reads these.
class DrawnPoses {
public:
    // The longest step drawing blends across, in frames: the crowd's. An object still
    // for longer starts its next move from where it stood, over this many frames.
    static constexpr std::uint64_t kLongestStep = 2;
    // Farther than anything walks or flies in kLongestStep frames: a jump is drawn as one.
    static constexpr float kJump = 3;

    // After simulation frame `frame`: keeps the copies that changed in it.
    void record(const std::vector<Placement>& placements, std::uint64_t frame);
    // The slot holds another object from now on: nothing to blend from.
    void restart(std::uint32_t slot);
    // The placements as drawn at `blend` (0 to 1) of the way from the frame before `frame`
    // to `frame`; a copy changed since the last record is drawn as it stands. Only the
    // copies the last two records saw change are blended; the rest are copied whole.
    const std::vector<Placement>& blended(const std::vector<Placement>& placements, std::uint64_t frame, float blend);
    // One copy of the above.
    Placement blendedAt(const std::vector<Placement>& placements, std::uint32_t slot, std::uint64_t frame,
                        float blend) const;
    // The drawn world position and rotation of the object at `slot`, its chain alone
    // blended; false when an ancestor keeps no copy.
    bool pose(const std::vector<Placement>& placements, std::uint32_t slot, std::uint64_t frame, float blend,
              Vec3& position, Quat& rotation) const;

private:
    struct Kept {
        Placement before, last;
        std::uint64_t beforeFrame = 0, lastFrame = 0;
        bool fresh = true;
    };
    std::vector<Kept> kept_;
    std::vector<Placement> blended_;
    // The slots the last two records found changed, and their frames: a copy that did not
    // change in the last kLongestStep frames is drawn where it stands, so only these can
    // be drawn anywhere else.
    static_assert(kLongestStep == 2, "one list of changed slots per frame of the longest step");
    std::vector<std::uint32_t> changed_[kLongestStep];
    std::uint64_t changedFrame_[kLongestStep] = {};
    std::size_t newest_ = 0;
};

}  // namespace engine
