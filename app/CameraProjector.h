#pragma once

#include "engine/render/RenderComponents.h"
#include "engine/ui/TextLabel3D.h"

namespace app {

// World labels through a camera: screen points with the origin at the top left;
// points behind the camera are not shown.
class CameraProjector final : public engine::ui::WorldProjector {
public:
    CameraProjector(const engine::render::Camera* camera, engine::Vec2 screenSize) : camera_(camera), screen_(screenSize) {}
    bool worldToScreen(engine::Vec3 world, engine::Vec2& screenTopLeft) const override {
        if (!camera_) return false;
        engine::Vec3 s = camera_->worldToScreen(world, screen_);
        if (s.z <= 0) return false;
        screenTopLeft = {s.x, screen_.y - s.y};
        return true;
    }

private:
    const engine::render::Camera* camera_;
    engine::Vec2 screen_;
};

}  // namespace app
