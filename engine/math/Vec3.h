/*
 * Small float vectors and the free functions that work on them, header-only and mostly constexpr.
 * Operators return new values except the compound assignments, which change the vector in place.
 * The axis constants set the convention that the rotation code builds on. The one piece of state
 * carried between calls is the velocity that smoothDamp's caller keeps and passes back each step.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr float lengthSquared() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(lengthSquared()); }
    // A vector too short to have a usable direction gives zero rather than a huge or NaN result,
    // so callers can't assume the length is 1.
    Vec3 normalized() const {
        float l = length();
        return l > 1e-12f ? *this / l : Vec3{};
    }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Operand order matters: cross(up, forward) is right, and swapping the two negates it.
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
constexpr float distanceSquared(Vec3 a, Vec3 b) { return (a - b).lengthSquared(); }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
// t is not clamped, so 1.5 lands half the distance beyond b.
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// Moves toward the goal by at most maxStep; lands exactly on it when closer.
inline Vec3 moveTowards(Vec3 current, Vec3 goal, float maxStep) {
    Vec3 d = goal - current;
    float len = d.length();
    // The second test prevents a division by zero when maxStep is negative and the points
    // coincide.
    if (len <= maxStep || len < 1e-12f) return goal;
    return current + d / len * maxStep;
}

// Critically damped spring (Game Programming Gems 4, ch. 1.10) on the vector as
// a whole; never overshoots the goal: when it would, it stops there at rest.
inline Vec3 smoothDamp(Vec3 current, Vec3 goal, Vec3& velocity, float smoothTime, float dt,
                       float maxSpeed = INFINITY) {
    // Keeps omega finite and positive when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715, about 0.368.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - goal;
    Vec3 original = goal;
    float maxChange = maxSpeed * smoothTime;
    float lenSq = change.lengthSquared();
    if (lenSq > maxChange * maxChange) change = change / std::sqrt(lenSq) * maxChange;
    Vec3 target = current - change;
    Vec3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * decay;
    Vec3 out = target + (change + temp) * decay;
    // Positive once out lies beyond the real goal as seen from current. Clearing the velocity
    // stops the next call from carrying on past it.
    if (dot(original - current, out - original) > 0) {
        out = original;
        velocity = Vec3{};
    }
    return out;
}

}  // namespace engine
