#pragma once

#include "engine/math/Quat.h"

namespace engine {

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// Column-major 4x4, as GL expects it: m[col * 4 + row].
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    // View space looks along +Z; the projection flips it into GL's clip space.
    static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ);

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& b) const;
    Vec4 operator*(Vec4 v) const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 transformVector(Vec3 v) const;
    Vec3 translation() const { return {m[12], m[13], m[14]}; }
    // General inverse; a singular matrix gives identity.
    Mat4 inverse() const;
};

}  // namespace engine
