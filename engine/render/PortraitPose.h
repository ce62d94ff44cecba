#pragma once

#include "engine/core/Engine.h"

namespace engine::render {

// Moves its object (a menu's camera) to another pose while the screen is taller than
// wide, and back to the pose it was loaded with otherwise: a showcase framed from the
// side on a wide screen is framed from the front on an upright one.
class PortraitPose : public Component {
public:
    // Read each late update, but applied only when the screen turns between wide and
    // upright; the wide pose and the camera's own fovs are taken once at start.
    Vec3 position{};  // local metres, upright
    Vec3 rotation{};  // Euler degrees, as scene files give rotations
    // The camera's on the same object, upright, in degrees; a negative value keeps the
    // camera's own (fov below 1 does too).
    float fov = -1;
    float minHorizontalFov = -1;

    static void describe(Fields& f) {
        f.field("position", &PortraitPose::position, {-1e5, 1e5});
        f.field("rotation", &PortraitPose::rotation, {-3600, 3600});
        f.field("fov", &PortraitPose::fov, {-1, 179});
        f.field("minHorizontalFov", &PortraitPose::minHorizontalFov, {-1, 170});
    }
    void start() override;
    void lateUpdate() override;
    // Puts the object in the pose for the screen's shape now.
    void apply();

private:
    Vec3 widePosition_{};
    Quat wideRotation_{};
    float wideFov_ = 0, wideMinHorizontalFov_ = 0;
    int shown_ = -1;  // the shape last applied: 0 wide, 1 upright
};

}  // namespace engine::render
