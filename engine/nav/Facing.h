#pragma once

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace engine::nav {

// Below this horizontal speed a body keeps its facing: a crowd at rest jitters.
constexpr float kFacingMinSpeed = 0.3f;

// `current` turned about world up toward the horizontal part of `direction` by at most
// `maxDegrees` (levelling any pitch on the way); `current` when there is no horizontal part.
Quat turnToward(Quat current, Vec3 direction, float maxDegrees);

// The horizontal angle in degrees between a body's forward axis and `direction`; 0
// when either has no horizontal part.
float facingError(Quat rotation, Vec3 direction);

}  // namespace engine::nav
