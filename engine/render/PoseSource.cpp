#include "engine/render/PoseSource.h"

namespace engine::render {

namespace {
PoseFunction gPose = &restPose;
}

Mat4 restPose(std::string_view, float, std::string_view, Vec3) { return Mat4::identity(); }
void setPoseFunction(PoseFunction f) { gPose = f ? f : &restPose; }
PoseFunction poseFunction() { return gPose; }

}  // namespace engine::render
