#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/TriggerWorld.h"

using namespace engine;
using namespace engine::physics;

namespace {

// Angles are in radians. A quarter turn lays a capsule's upright segment flat, along x when turned
// about z and along z when turned about x.
constexpr float kQuarterTurn = 1.5707963f;
constexpr float kEighthTurn = 0.78539816f;

Shape sphere(float r, Vec3 center = {}) { return {ShapeType::Sphere, center, r}; }
Shape capsule(float r, float h) { return {ShapeType::Capsule, {}, r, h}; }
// Half extents, as the overlap maths thinks of a box.
Shape box(float hx, float hy, float hz, Vec3 center = {}) { return {ShapeType::Box, center, 0.5f, 2.0f, Vec3{hx, hy, hz} * 2.0f}; }

Pose at(float x, float y, float z, Quat rot = {}, Vec3 scale = Vec3::one()) { return {{x, y, z}, rot, scale}; }
Quat aboutX(float a) { return Quat::axisAngle({1, 0, 0}, a); }
// A positive quarter turn about y takes +x to -z. The box offset by (2, 0, 0) thus ends up centred
// on z = -2 with its face at -2.5, and the sphere of radius 0.5 at z = -2.9 reaches 0.1 into it.
Quat aboutY(float a) { return Quat::axisAngle({0, 1, 0}, a); }
Quat aboutZ(float a) { return Quat::axisAngle({0, 0, 1}, a); }

struct OverlapCase {
    const char* name;
    Shape a;
    Pose pa;
    Shape b;
    Pose pb;
    // Exact touching counts as false: two spheres of radius 0.5 whose centres are 1 apart do not
    // overlap.
    bool overlapping;
};

// Capsules default to radius 0.5, height 2: the segment runs over y in [-0.5, 0.5].
const std::vector<OverlapCase>& cases() {
    // Distances sit close to the limit so that a wrong radius, scale or turn flips the answer.
    // Scaling a sphere by (1, -3, 1) gives radius 1.5, which with the other's 0.5 makes 2.0, just
    // over the 1.9 between them. Beside a cube's edge at (0.5, 0.5), a sphere at (0.8, 0.8) is
    // 0.424 away and overlaps, while one at (0.9, 0.9) is 0.566 away and does not, though their
    // bounding boxes still cross. A new row is picked up by both table tests.
    static const std::vector<OverlapCase> table = {
        {"sphere-sphere overlapping", sphere(0.5f), at(0, 0, 0), sphere(0.5f), at(0.9f, 0, 0), true},
        {"sphere-sphere touching", sphere(0.5f), at(0, 0, 0), sphere(0.5f), at(1, 0, 0), false},
        {"sphere-sphere apart", sphere(0.5f), at(0, 0, 0), sphere(0.5f), at(1.5f, 0, 0), false},
        {"sphere radius takes the largest |scale|", sphere(0.5f), at(0, 0, 0, {}, {1, -3, 1}), sphere(0.5f),
         at(1.9f, 0, 0), true},

        {"sphere-capsule side overlapping", capsule(0.5f, 2), at(0, 0, 0), sphere(0.5f), at(0.9f, 0.3f, 0), true},
        {"sphere-capsule side touching", capsule(0.5f, 2), at(0, 0, 0), sphere(0.5f), at(1, 0.3f, 0), false},
        {"sphere-capsule cap overlapping", capsule(0.5f, 2), at(0, 0, 0), sphere(0.5f), at(0, 1.4f, 0), true},
        {"sphere-capsule cap touching", capsule(0.5f, 2), at(0, 0, 0), sphere(0.5f), at(0, 1.5f, 0), false},
        {"sphere-capsule lying capsule", capsule(0.5f, 2), at(0, 0, 0, aboutZ(kQuarterTurn)), sphere(0.5f),
         at(1.4f, 0, 0), true},
        {"sphere-capsule lying capsule apart above", capsule(0.5f, 2), at(0, 0, 0, aboutZ(kQuarterTurn)),
         sphere(0.5f), at(0, 1.4f, 0), false},
        {"capsule height scales with |y|", capsule(0.5f, 2), at(0, 0, 0, {}, {1, 2, 1}), sphere(0.5f),
         at(0, 2.4f, 0), true},
        {"capsule radius scales with max |x|,|z|", capsule(0.5f, 2), at(0, 0, 0, {}, {1, 1, 2}), sphere(0.5f),
         at(1.4f, 0, 0), true},

        {"capsule-capsule parallel overlapping", capsule(0.5f, 2), at(0, 0, 0), capsule(0.5f, 2), at(0.9f, 0, 0),
         true},
        {"capsule-capsule parallel touching", capsule(0.5f, 2), at(0, 0, 0), capsule(0.5f, 2), at(1, 0, 0), false},
        {"capsule-capsule parallel apart", capsule(0.5f, 2), at(0, 0, 0), capsule(0.5f, 2), at(1.2f, 0, 0), false},
        {"capsule-capsule end to end overlapping", capsule(0.5f, 2), at(0, 0, 0), capsule(0.5f, 2), at(0, 1.9f, 0),
         true},
        {"capsule-capsule end to end touching", capsule(0.5f, 2), at(0, 0, 0), capsule(0.5f, 2), at(0, 2, 0), false},
        {"capsule-capsule crossed overlapping", capsule(0.5f, 6), at(0, 0, 0, aboutZ(kQuarterTurn)),
         capsule(0.5f, 6), at(0, 0.9f, 0, aboutX(kQuarterTurn)), true},
        {"capsule-capsule crossed apart", capsule(0.5f, 6), at(0, 0, 0, aboutZ(kQuarterTurn)), capsule(0.5f, 6),
         at(0, 1.2f, 0, aboutX(kQuarterTurn)), false},

        {"sphere-box face overlapping", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), sphere(0.5f), at(0.9f, 0, 0), true},
        {"sphere-box face touching", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), sphere(0.5f), at(1, 0, 0), false},
        {"sphere-box apart", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), sphere(0.5f), at(1.2f, 0, 0), false},
        {"sphere-box near the corner", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), sphere(0.5f), at(0.8f, 0.8f, 0), true},
        {"sphere-box beside the corner", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), sphere(0.5f), at(0.9f, 0.9f, 0), false},
        {"sphere inside box", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), sphere(0.1f), at(0.1f, 0, 0), true},
        {"sphere-box rotated box reaches out", box(0.5f, 0.5f, 0.5f), at(0, 0, 0, aboutY(kEighthTurn)), sphere(0.5f),
         at(1.1f, 0, 0), true},
        {"sphere-box half extents scale per axis", box(0.5f, 0.5f, 0.5f), at(0, 0, 0, {}, {3, 1, 1}), sphere(0.5f),
         at(1.9f, 0, 0), true},
        {"box centre offset turns with the owner", box(0.5f, 0.5f, 0.5f, {2, 0, 0}), at(0, 0, 0, aboutY(kQuarterTurn)),
         sphere(0.5f), at(0, 0, -2.9f), true},
        {"box centre offset leaves its unturned place", box(0.5f, 0.5f, 0.5f, {2, 0, 0}),
         at(0, 0, 0, aboutY(kQuarterTurn)), sphere(0.5f), at(2, 0, 0), false},

        {"capsule-box side overlapping", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), capsule(0.5f, 2), at(0.9f, 0, 0), true},
        {"capsule-box side touching", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), capsule(0.5f, 2), at(1, 0, 0), false},
        {"capsule-box apart", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), capsule(0.5f, 2), at(1.2f, 0, 0), false},
        {"capsule-box cap overlapping", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), capsule(0.5f, 2), at(0, 1.4f, 0), true},
        {"capsule-box mid-segment near a rotated edge", box(0.5f, 0.5f, 0.5f), at(0, 0, 0, aboutZ(kEighthTurn)),
         capsule(0.5f, 2), at(1.1f, 0, 0), true},
        {"capsule-box same place, box unrotated", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), capsule(0.5f, 2),
         at(1.1f, 0, 0), false},
        {"capsule-box thin capsule pierces the box", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), capsule(0.1f, 6),
         at(0, 0, 0, aboutZ(kQuarterTurn)), true},
        {"capsule-box lying capsule over the top overlapping", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), capsule(0.5f, 6),
         at(0, 0.9f, 0, aboutZ(kQuarterTurn)), true},
        {"capsule-box lying capsule over the top touching", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), capsule(0.5f, 6),
         at(0, 1, 0, aboutZ(kQuarterTurn)), false},

        {"box-box overlapping", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), box(0.5f, 0.5f, 0.5f), at(0.9f, 0, 0), true},
        {"box-box sharing a face", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), box(0.5f, 0.5f, 0.5f), at(1, 0, 0), false},
        {"box-box apart", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), box(0.5f, 0.5f, 0.5f), at(1.2f, 0, 0), false},
        {"box-box rotated corner reaches in", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), box(0.5f, 0.5f, 0.5f),
         at(1.15f, 0, 0, aboutY(kEighthTurn)), true},
        {"box-box scaled", box(0.5f, 0.5f, 0.5f), at(0, 0, 0), box(0.5f, 0.5f, 0.5f), at(1.4f, 0, 0, {}, {2, 1, 1}),
         true},
        // Crossed edges: at 1.6 only the cross product of the two edges separates them.
        {"box-box crossed edges overlapping", box(0.5f, 0.5f, 0.5f), at(0, 0, 0, aboutZ(kEighthTurn)),
         box(0.5f, 0.5f, 0.5f), at(1.3f, 0, 0, aboutY(kEighthTurn)), true},
        {"box-box crossed edges apart", box(0.5f, 0.5f, 0.5f), at(0, 0, 0, aboutZ(kEighthTurn)),
         box(0.5f, 0.5f, 0.5f), at(1.6f, 0, 0, aboutY(kEighthTurn)), false},
    };
    return table;
}

}  // namespace

TEST(Overlap, TableOfShapePairsInBothOrders) {
    for (const OverlapCase& c : cases()) {
        EXPECT_EQ(shapesOverlap(c.a, c.pa, c.b, c.pb), c.overlapping) << c.name;
        // Mixed pairs are listed with the box first, or the capsule before the sphere, so this
        // call is the one that tries them the other way round.
        EXPECT_EQ(shapesOverlap(c.b, c.pb, c.a, c.pa), c.overlapping) << c.name << " (swapped)";
    }
}

// The same table through the world: the broadphase bounds must never cull a
// real overlap, whichever side is the trigger.
TEST(Overlap, TableThroughTheWorld) {
    // Shared by all the steps below; the exact counts rely on step() starting the list afresh and
    // not appending to it.
    std::vector<Contact> entered;
    for (const OverlapCase& c : cases()) {
        // Exactly one of the two is a trigger in each pass, and the contact must be reported
        // either way round.
        for (bool firstIsTrigger : {true, false}) {
            // A new world for each pass, so the pair has no earlier contact and an overlap counts
            // as entering.
            TriggerWorld world(1.0f);
            ColliderId a = world.add(c.a, firstIsTrigger, 1);
            ColliderId b = world.add(c.b, !firstIsTrigger, 2);
            world.setPose(a, c.pa.position, c.pa.rotation, c.pa.scale);
            world.setPose(b, c.pb.position, c.pb.rotation, c.pb.scale);
            world.step(entered);
            EXPECT_EQ(entered.size(), c.overlapping ? 1u : 0u) << c.name;
        }
    }
}

// place() builds its own rotation matrix; it must turn the shape exactly as the
// owner's quaternion does, and tolerate a rotation that drifted off unit length.
TEST(Overlap, PlacedShapeFollowsTheOwnersRotation) {
    // The last quaternion has length sqrt(3.1), about 1.76, and stands for the drifted rotation;
    // the first two are built from an axis and an angle.
    for (Quat q : {Quat::axisAngle({1, 2, 3}, 1.1f), Quat::axisAngle({-0.3f, 1, 0.2f}, -2.5f), Quat{0.2f, -0.4f, 0.1f, 1.7f}}) {
        Quat unit = q.normalized();
        // The scale differs per axis and mirrors z, so mixing up axes, or scaling after turning,
        // would move the centre.
        WorldShape w = place(box(1, 2, 3, {0.5f, -1, 2}), {{1, 2, 3}, q, {2, 1, -1}});
        // The axes are expected at unit length and without a flip for the negative z scale.
        Vec3 expected[3] = {unit * Vec3::right(), unit * Vec3::up(), unit * Vec3::forward()};
        // The local centre is scaled first, (0.5, -1, 2) * (2, 1, -1) = (1, -1, -2), then turned,
        // then moved by the position.
        Vec3 center = Vec3{1, 2, 3} + unit * Vec3{1, -1, -2};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(distance(w.axis[i], expected[i]), 0.0f, 1e-5f) << i;
        EXPECT_NEAR(distance(w.center, center), 0.0f, 1e-5f);
    }
}
