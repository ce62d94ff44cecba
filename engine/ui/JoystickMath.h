#pragma once

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace engine::ui {

struct StickConfig {
    float radius = 80;           // pixels from the touch origin to the rim
    float deadZone = 0.1f;       // fraction of the radius that reads as centred
    float curveExponent = 1.5f;  // >1 gives finer control near the centre
};

// Floating stick: origin is where the finger went down, touch where it is now, both in screen
// pixels as touch and mouse events report them (top-left origin, y down). The result has x
// right and y up, length in [0, 1]: 0 up to the dead zone's edge, rising to 1 at the rim and
// staying there beyond it.
Vec2 stickDeflection(Vec2 origin, Vec2 touch, const StickConfig& config);

// magnitude^curveExponent with the magnitude clamped to [0, 1].
float responseCurve(float magnitude, const StickConfig& config);

// WASD / arrows as a stick; opposite keys cancel, diagonals have length 1.
Vec2 keysToStick(bool up, bool down, bool left, bool right);

struct TurnAndMove {
    Quat rotation;
    Vec3 displacement;
};

// Faces the stick's direction on the ground plane and steps forward along that new facing.
// Screen up is the camera's forward on the ground: with cameraYawDegrees 0, stick up is +Z and
// stick right is +X. A zero stick keeps the current rotation and does not move.
TurnAndMove turnAndMove(Quat current, Vec2 stick, float moveSpeed, float dt,
                        float cameraYawDegrees, const StickConfig& config = {});

}  // namespace engine::ui
