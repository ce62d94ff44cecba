#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/Mat4.h"

namespace engine::render {

struct ModelAsset;

// Clip names as small numbers, handed out on first sight and stable for the run, so
// that a frame compares and looks up numbers, not strings. 0 is "no clip".
using ClipId = std::uint16_t;
ClipId clipId(std::string_view name);
const std::string& clipName(ClipId id);

// What an animator publishes for its renderers after each step: read by a renderer only
// when it is drawn, so nothing is written to the renderers of units out of view.
struct AnimationFeed {
    ClipId clip = 0;
    float phase = 0;
};

// A part's pose in model space for a clip at a phase (0..1 through the cycle), turning
// about the part's pivot. The procedural poses plug in here at start-up; until then
// every part stands still.
using PoseFunction = Mat4 (*)(std::string_view clip, float phase, std::string_view part, Vec3 pivot);
Mat4 restPose(std::string_view clip, float phase, std::string_view part, Vec3 pivot);
// Null restores the rest pose (and drops any model poser).
void setPoseFunction(PoseFunction f);
PoseFunction poseFunction();

// Poses a whole model at once: one body pose per unit per frame, shared by its parts.
// bind() resolves the model's part names once per model; pose() writes one matrix
// per part of the model it was bound to.
class ModelPoser {
public:
    virtual ~ModelPoser() = default;
    virtual std::shared_ptr<const void> bind(const ModelAsset& model) const = 0;
    virtual void pose(ClipId clip, float phase, const void* rig, Mat4* out) const = 0;
};
// Used instead of the part-by-part function while set; null goes back to it.
void setModelPoser(const ModelPoser* poser);
const ModelPoser* modelPoser();

}  // namespace engine::render
