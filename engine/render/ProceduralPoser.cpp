/*
 * Adapts the procedural clips to the ModelPoser interface. bind() turns a model's part names into
 * slots, pivots and a body scale; pose() takes that rig, computes the body once and copies each
 * part's matrix out by slot, with no string work per part.
 */
#include "engine/render/ProceduralPoser.h"

#include <vector>

#include "engine/render/ModelAsset.h"
#include "engine/render/ProceduralPose.h"

namespace engine::render {

namespace {

struct Rig {
    std::vector<int> slots;  // per part: its PosePart, or -1 for a part the clips do not move
    Vec3 pivots[kPosePartCount];
    float bodyScale = 1;
};

class Procedural final : public ModelPoser {
public:
    std::shared_ptr<const void> bind(const ModelAsset& model) const override {
        auto rig = std::make_shared<Rig>();
        for (const auto& p : model.parts) {
            auto which = posePart(p.name);
            rig->slots.push_back(which ? static_cast<int>(*which) : -1);
            // If two parts share a name, both use the same slot and the last one's pivot counts.
            if (which) rig->pivots[static_cast<int>(*which)] = p.pivot;
        }
        rig->bodyScale = bodyScaleOf(model);
        return rig;
    }

    void pose(ClipId clip, float phase, const void* data, Mat4* out) const override {
        // The cast is unchecked: data must be a rig that bind() of this class returned.
        const Rig& rig = *static_cast<const Rig*>(data);
        const PoseClip c = clipOf(clip);
        Mat4 mats[kPosePartCount];
        // For None mats stays unresolved, and the loop below writes identity without reading it.
        if (c != PoseClip::None) resolveBody(bodyPose(c, phase, rig.bodyScale), rig.pivots, mats);
        for (size_t i = 0; i < rig.slots.size(); ++i)
            out[i] = c == PoseClip::None || rig.slots[i] < 0 ? Mat4::identity() : mats[rig.slots[i]];
    }

private:
    // Clip ids to the procedural clips, looked up by name once per id.
    PoseClip clipOf(ClipId id) const {
        if (id >= clips_.size()) clips_.resize(static_cast<size_t>(id) + 1, kUnresolved);
        if (clips_[id] == kUnresolved) clips_[id] = static_cast<std::uint8_t>(poseClip(clipName(id)));
        return static_cast<PoseClip>(clips_[id]);
    }
    // Lies above every PoseClip value, so an unknown clip is remembered as None and not looked up
    // again.
    static constexpr std::uint8_t kUnresolved = 0xFF;
    mutable std::vector<std::uint8_t> clips_;
};

}  // namespace

const ModelPoser& proceduralPoser() {
    static Procedural p;
    return p;
}

}  // namespace engine::render
