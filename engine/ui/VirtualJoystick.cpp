#include "engine/ui/VirtualJoystick.h"

#include "engine/core/Engine.h"
#include "engine/core/ScreenInfo.h"

namespace engine::ui {

void VirtualJoystick::describe(Fields& f) {
    f.field("target", &VirtualJoystick::target_);
    f.field("moveSpeed", &VirtualJoystick::moveSpeed_, {0, 100});
    f.field("stickRadius", &VirtualJoystick::radius_, {1, 2000});
    f.field("deadZone", &VirtualJoystick::deadZone_, {0, 0.99});
    f.field("curveExponent", &VirtualJoystick::curveExponent_, {0.1, 10});
    f.field("zoneHeightFraction", &VirtualJoystick::zoneHeightFraction_, {0, 1});
    f.field("cameraYaw", &VirtualJoystick::cameraYaw_, {-360, 360});
    f.field("baseTexture", &VirtualJoystick::baseTexture_);
    f.field("knobTexture", &VirtualJoystick::knobTexture_);
}

void VirtualJoystick::setExternalStick(std::optional<Vec2> stick) {
    external_ = stick;
    // Ends a running drag, which also hides the stick. Once the external stick is removed,
    // steering by pointer needs a new press.
    if (external_) held_ = false;
}

void VirtualJoystick::notePointer(std::span<const std::int64_t> takenByUi, Vec2 screenSize) {
    takenCount_ = std::min(takenByUi.size(), taken_.size());
    std::copy_n(takenByUi.begin(), takenCount_, taken_.begin());
    screenSize_ = screenSize;
}

bool VirtualJoystick::taken(std::int64_t contact) const {
    return std::find(taken_.begin(), taken_.begin() + takenCount_, contact) != taken_.begin() + takenCount_;
}

float VirtualJoystick::radius() const { return radius_ * gameObject().engine().service<ScreenInfo>().pixelRatio; }

Vec2 VirtualJoystick::knobPosition() const {
    Vec2 d = touch_ - origin_;
    float len = d.length();
    const float r = radius();
    if (len > r && len > 0) d = d * (r / len);
    return origin_ + d;
}

Vec2 VirtualJoystick::pointerStick(const Input& in) {
    const float zoneTop = screenSize_.y * (1 - zoneHeightFraction_);
    bool found = false;
    in.forEachContact([&](std::int64_t id, const Input::Pointer& p) {
        if (held_ && id == contact_) {
            found = true;
            touch_ = p.position;
            if (!p.held || p.releasedThisFrame) held_ = false;
        } else if (!held_ && !found && p.pressedThisFrame && p.held && !taken(id) && p.position.y >= zoneTop) {
            // Only a finger that starts in the zone steers; it keeps steering wherever it goes.
            found = true;
            held_ = true;
            contact_ = id;
            origin_ = touch_ = p.position;
        }
    });
    // Gone without a lift (the input was cleared): nobody steers.
    if (held_ && !found) held_ = false;
    return held_ ? stickDeflection(origin_, touch_, config()) : Vec2{};
}

Vec2 VirtualJoystick::gamepadStick(Vec2 raw) const {
    float len = raw.length();
    // Capped below 1 so that the division by 1 - dz stays finite.
    float dz = std::clamp(deadZone_, 0.0f, 0.99f);
    if (!(len > dz)) return {};
    // Rescales so the output starts from zero at the edge of the dead zone instead of jumping:
    // with 0.1, a length of 0.55 gives 0.45 / 0.9 = 0.5.
    float out = std::min((len - dz) / (1 - dz), 1.0f);
    return raw * (out / len);
}

void VirtualJoystick::update() {
    const Input& in = gameObject().engine().input();
    if (external_) {
        // An external stick of zero means stand still; it does not fall through to the keys.
        stick_ = *external_;
    } else {
        stick_ = pointerStick(in);
        if (stick_ == Vec2{}) {
            stick_ = keysToStick(in.keyHeld(Key::W) || in.keyHeld(Key::Up), in.keyHeld(Key::S) || in.keyHeld(Key::Down),
                                 in.keyHeld(Key::A) || in.keyHeld(Key::Left), in.keyHeld(Key::D) || in.keyHeld(Key::Right));
        }
        if (stick_ == Vec2{}) stick_ = gamepadStick(in.gamepadStick);
    }
    GameObject* target = target_.get();
    if (!target || stick_ == Vec2{}) return;
    TurnAndMove step = turnAndMove(target->rotation(), stick_, moveSpeed_, gameObject().engine().time().deltaTime,
                                   cameraYaw_, config());
    target->setRotation(step.rotation);
    target->translate(step.displacement);
}

void VirtualJoystick::draw(UiPainter& painter) const {
    if (!held_) return;
    const float r = radius();
    painter.image({origin_.x - r, origin_.y - r, 2 * r, 2 * r}, baseTexture_, Color::white());
    Vec2 k = knobPosition();
    float kr = r * 0.5f;
    painter.image({k.x - kr, k.y - kr, 2 * kr, 2 * kr}, knobTexture_, Color::white());
}

}  // namespace engine::ui
