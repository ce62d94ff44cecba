#pragma once

#include "engine/math/Vec3.h"
#include "engine/math/Portable.h"

namespace engine {

// Unit quaternion; the world is left-handed as on our target platform's tools:
// +Z forward, +Y up, +X right.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat identity() { return {}; }

    static Quat axisAngle(Vec3 axis, float radians) {
        Vec3 a = axis.normalized();
        float s = portable::sin(radians * 0.5f);
        return {a.x * s, a.y * s, a.z * s, portable::cos(radians * 0.5f)};
    }
    // Rotation in degrees about Z, then X, then Y.
    static Quat euler(float xDeg, float yDeg, float zDeg);

    // Rotation whose forward is `forward` and whose up is as close to `up` as it can be.
    // A zero direction gives identity.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());

    constexpr Quat operator*(Quat b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    constexpr Vec3 operator*(Vec3 v) const {
        Vec3 q{x, y, z};
        Vec3 t = cross(q, v) * 2.0f;
        return v + t * w + cross(q, t);
    }
    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    constexpr bool operator==(const Quat&) const = default;

    float norm() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    Quat normalized() const {
        float n = norm();
        return n > 1e-12f ? Quat{x / n, y / n, z / n, w / n} : Quat{};
    }
    Vec3 forward() const { return *this * Vec3::forward(); }
};

constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Angle in degrees between two rotations.
float angleBetween(Quat a, Quat b);
// Spherical interpolation along the shorter arc, t clamped to [0, 1].
Quat slerp(Quat a, Quat b, float t);
// Turns from `from` toward `to` by at most maxDegrees.
Quat rotateTowards(Quat from, Quat to, float maxDegrees);

}  // namespace engine
