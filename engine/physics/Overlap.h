#pragma once

#include <cstdint>

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace engine::physics {

enum class ShapeType : std::uint8_t { Sphere, Capsule, Box };

// A collider's shape in its owner's local space. Negative sizes count as zero;
// the loaders are the place to report them as data errors.
// A collider's volume, as its designer sets it (Collider holds one). Metres, before the
// owner's scale; read when the collider is enabled.
struct Shape {
    ShapeType type = ShapeType::Sphere;
    Vec3 center{};        // offset from the owner, scaled and rotated with it
    float radius = 0.5f;  // sphere, capsule
    float height = 2.0f;  // capsule: total height along local Y, including caps
    Vec3 size{1, 1, 1};   // box: full extents
};

// The owner's world transform.
struct Pose {
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};
};

// A shape placed in the world, in the form the overlap tests use.
struct WorldShape {
    ShapeType type = ShapeType::Sphere;
    Vec3 center{};         // sphere and box centre; capsule segment midpoint
    Vec3 axis[3]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // unit box axes; a capsule runs along axis[1]
    Vec3 halfExtents{};    // box
    float radius = 0;      // sphere, capsule
    float halfSegment = 0; // capsule: half the length of the segment between the cap centres
    Vec3 boundsMin{}, boundsMax{};  // world AABB; NaN when the pose or shape is not finite
};

// Sphere radius scales by the largest |scale| component; capsule radius by the
// larger of |x| and |z| and its height by |y|; box half extents per axis.
WorldShape place(const Shape& shape, const Pose& pose);

// Exact tests. Shapes that only touch (distance equal to the sum of radii, boxes
// sharing a face) do not overlap.
bool overlaps(const WorldShape& a, const WorldShape& b);

inline bool shapesOverlap(const Shape& a, const Pose& pa, const Shape& b, const Pose& pb) {
    return overlaps(place(a, pa), place(b, pb));
}

}  // namespace engine::physics
