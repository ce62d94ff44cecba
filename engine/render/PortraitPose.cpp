#include "engine/render/PortraitPose.h"

#include "engine/core/ScreenInfo.h"
#include "engine/render/RenderComponents.h"

namespace engine::render {

void PortraitPose::start() {
    widePosition_ = gameObject().localPosition();
    wideRotation_ = gameObject().localRotation();
    if (const Camera* c = gameObject().getComponent<Camera>()) {
        wideFov_ = c->fov;
        wideMinHorizontalFov_ = c->minHorizontalFov;
    }
    apply();
}

void PortraitPose::lateUpdate() { apply(); }

void PortraitPose::apply() {
    const Vec2 size = gameObject().engine().service<ScreenInfo>().size;
    const int upright = size.y > size.x ? 1 : 0;
    if (upright == shown_) return;
    shown_ = upright;
    gameObject().setLocalPosition(upright ? position : widePosition_);
    gameObject().setLocalRotation(upright ? Quat::euler(rotation.x, rotation.y, rotation.z) : wideRotation_);
    if (Camera* c = gameObject().getComponent<Camera>()) {
        c->fov = upright && fov >= 1 ? fov : wideFov_;
        c->minHorizontalFov = upright && minHorizontalFov >= 0 ? minHorizontalFov : wideMinHorizontalFov_;
    }
}

}  // namespace engine::render
