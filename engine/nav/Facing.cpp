#include "engine/nav/Facing.h"

#include <algorithm>
#include <cmath>
#include "engine/math/Portable.h"

namespace engine::nav {

namespace {
bool flat(Vec3 v, Vec3& out) {
    out = {v.x, 0, v.z};
    return out.x * out.x + out.z * out.z > 1e-8f;
}
}  // namespace

Quat turnToward(Quat current, Vec3 direction, float maxDegrees) {
    Vec3 d;
    if (!flat(direction, d)) return current;
    return rotateTowards(current, Quat::lookRotation(d, Vec3::up()), std::max(maxDegrees, 0.0f));
}

float facingError(Quat rotation, Vec3 direction) {
    Vec3 f, d;
    if (!flat(rotation.forward(), f) || !flat(direction, d)) return 0;
    float c = dot(f.normalized(), d.normalized());
    return engine::portable::acos(std::clamp(c, -1.0f, 1.0f)) * 57.2957795f;
}

}  // namespace engine::nav
