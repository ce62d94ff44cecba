#include "engine/ui/JoystickMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include "engine/math/Portable.h"

namespace engine::ui {

namespace {
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
constexpr float kTiny = 1e-6f;
}  // namespace

Vec2 stickDeflection(Vec2 origin, Vec2 touch, const StickConfig& config) {
    Vec2 d{touch.x - origin.x, origin.y - touch.y};  // flip to y up
    float len = d.length();
    // The negated tests also reject NaN, and the length check guards the division below.
    if (!(config.radius > 0) || !(len > kTiny)) return {};
    float m = std::min(len / config.radius, 1.0f);
    float dz = std::clamp(config.deadZone, 0.0f, 1.0f);
    if (m <= dz || dz >= 1.0f) return {};
    // Rescales so output starts from 0 at the dead zone's edge: radius 80, zone 0.1 and a 44-pixel
    // drag give (0.55 - 0.1) / 0.9 = 0.5.
    float out = (m - dz) / (1.0f - dz);
    return d * (out / len);
}

float responseCurve(float magnitude, const StickConfig& config) {
    if (!(magnitude > 0)) return 0.0f;
    return portable::pow(std::min(magnitude, 1.0f), config.curveExponent);
}

Vec2 keysToStick(bool up, bool down, bool left, bool right) {
    Vec2 v{static_cast<float>(right) - static_cast<float>(left),
           static_cast<float>(up) - static_cast<float>(down)};
    float len = v.length();
    return len > 0 ? v * (1.0f / len) : Vec2{};
}

TurnAndMove turnAndMove(Quat current, Vec2 stick, float moveSpeed, float dt,
                        float cameraYawDegrees, const StickConfig& config) {
    float len = stick.length();
    if (!(len > kTiny)) return {current, Vec3{}};
    Vec3 onGround{stick.x / len, 0, stick.y / len};
    Vec3 dir = Quat::axisAngle(Vec3::up(), cameraYawDegrees * kDeg) * onGround;
    Quat facing = Quat::lookRotation(dir);
    // The length is curved, not the components, so direction is unaffected.
    float distance = moveSpeed * responseCurve(len, config) * dt;
    return {facing, facing.forward() * distance};
}

}  // namespace engine::ui
