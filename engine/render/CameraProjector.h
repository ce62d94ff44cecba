#pragma once

#include "engine/render/RenderComponents.h"
#include "engine/ui/TextLabel3D.h"

namespace engine::render {

// World labels through a camera: screen points with the origin at the top left;
// points behind the camera are not shown.
class CameraProjector final : public ui::WorldProjector {
public:
    CameraProjector(const Camera* camera, Vec2 screenSize) : camera_(camera), screen_(screenSize) {}
    bool worldToScreen(Vec3 world, Vec2& screenTopLeft) const override {
        if (!camera_) return false;
        Vec3 s = camera_->worldToScreen(world, screen_);
        if (s.z <= 0) return false;
        screenTopLeft = {s.x, screen_.y - s.y};
        return true;
    }

private:
    const Camera* camera_;
    Vec2 screen_;
};

}  // namespace engine::render
