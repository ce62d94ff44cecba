#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/JoystickMath.h"
#include "engine/ui/Registered.h"
#include "engine/ui/UiPainter.h"

namespace engine::ui {

// Drives its target from a floating touch/mouse stick in the lower part of the
// screen, WASD or the arrow keys, or a game controller's left stick (first
// that is deflected, in that order); a bot's stick replaces all of them.
// The window calls routePointer before each tick, which tells the stick the
// screen size and which contacts the UI took. The stick follows the one contact
// (the mouse or a finger, by its id) that pressed in its zone until that one
// lifts; other fingers meanwhile press buttons.
class VirtualJoystick : public Component, public Registered<VirtualJoystick> {
public:
    static void describe(Fields& f);

    float moveSpeed() const { return moveSpeed_; }
    void setMoveSpeed(float speed) { moveSpeed_ = speed; }
    float cameraYaw() const { return cameraYaw_; }
    GameObject* target() const { return target_.get(); }
    void setTarget(GameObject* target) { target_ = Ref<GameObject>(target); }
    StickConfig config() const { return {radius(), deadZone_, curveExponent_}; }
    // The stick's radius in window pixels: its field in CSS px times the screen's pixel
    // ratio, so a thumb moves as far on a ratio-3 phone as on a desktop.
    float radius() const;

    // A touch or mouse drag is steering.
    bool isHeld() const { return held_; }
    // The contact steering (Input::kMouseContact or a finger's id), while held.
    std::int64_t heldContact() const { return contact_; }
    // Where that drag began, in screen pixels (top-left origin).
    Vec2 stickOrigin() const { return origin_; }
    // This frame's stick, x right and y up, length 0..1, from whichever source steered.
    Vec2 stickValue() const { return stick_; }
    // The knob's centre on screen: the drag point held within the stick's radius.
    Vec2 knobPosition() const;

    // The autoplay bot's stick; while set, the player's input is ignored.
    void setExternalStick(std::optional<Vec2> stick);
    // From routePointer, every frame before the tick: the contacts the UI has.
    void notePointer(std::span<const std::int64_t> takenByUi, Vec2 screenSize);

    void update() override;
    void draw(UiPainter& painter) const;

private:
    Vec2 pointerStick(const Input& in);
    Vec2 gamepadStick(Vec2 raw) const;

    // All read live, every update (the textures every drawn frame).
    Ref<GameObject> target_;
    float moveSpeed_ = 5;  // metres per second at full deflection
    // radius_ in CSS px (window pixels at pixel ratio 1); deadZone_ a 0-1 fraction of it;
    // curveExponent_ shapes deflection to speed.
    float radius_ = 80, deadZone_ = 0.1f, curveExponent_ = 1.5f;
    float zoneHeightFraction_ = 0.6f;  // 0-1 of the screen's height, from the bottom, a drag may start in
    float cameraYaw_ = 0;  // degrees the view is turned from world north; the stick turns with it
    Texture baseTexture_{"joystick_base"}, knobTexture_{"joystick_knob"};

    std::optional<Vec2> external_;
    bool taken(std::int64_t contact) const;

    std::array<std::int64_t, Input::kMaxTouches + 1> taken_{};
    std::size_t takenCount_ = 0;
    Vec2 screenSize_{};
    bool held_ = false;
    std::int64_t contact_ = 0;
    Vec2 origin_{}, touch_{};
    Vec2 stick_{};
};

}  // namespace engine::ui

namespace engine {
}  // namespace engine
