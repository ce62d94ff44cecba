#pragma once

#include <string_view>

#include "engine/math/Mat4.h"

namespace engine::render {

// A part's pose in model space for a clip at a phase (0..1 through the cycle), turning
// about the part's pivot. The procedural poses plug in here at start-up; until then
// every part stands still.
using PoseFunction = Mat4 (*)(std::string_view clip, float phase, std::string_view part, Vec3 pivot);

Mat4 restPose(std::string_view clip, float phase, std::string_view part, Vec3 pivot);
// Null restores the rest pose.
void setPoseFunction(PoseFunction f);
PoseFunction poseFunction();

}  // namespace engine::render
