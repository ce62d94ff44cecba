#include "engine/render/PortraitPose.h"

#include "engine/core/Screen.h"

namespace engine::render {

void PortraitPose::start() {
    widePosition_ = gameObject().localPosition();
    wideRotation_ = gameObject().localRotation();
    apply();
}

void PortraitPose::lateUpdate() { apply(); }

void PortraitPose::apply() {
    const Vec2 size = gameObject().engine().service<Screen>().size;
    const int upright = size.y > size.x ? 1 : 0;
    if (upright == shown_) return;
    shown_ = upright;
    gameObject().setLocalPosition(upright ? position : widePosition_);
    gameObject().setLocalRotation(upright ? Quat::euler(rotation.x, rotation.y, rotation.z) : wideRotation_);
}

}  // namespace engine::render
