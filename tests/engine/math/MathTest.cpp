/*
 * Checks quaternion facing and interpolation, matrix transforms and their inverse, and damped
 * motion, mostly by applying each result to a vector and comparing components within a small
 * tolerance.
 */
#include <gtest/gtest.h>

#include "engine/math/Mat4.h"

using namespace engine;

namespace {
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Quat, LookRotationPointsForwardAlongTheDirectionWithUpKept) {
    for (Vec3 dir : {Vec3{1, 0, 0}, Vec3{0, 0, -1}, Vec3{3, 4, 5}, Vec3{-1, 0.2f, 0.3f}}) {
        Quat q = Quat::lookRotation(dir);
        expectNear(q * Vec3::forward(), dir.normalized());
        // Up stays in the vertical plane containing the direction.
        EXPECT_GE((q * Vec3::up()).y, 0.0f);
        // A level right axis means the rotation adds no roll about the direction.
        EXPECT_NEAR(dot(q * Vec3::right(), Vec3::up()), 0.0f, 1e-4f);
    }
    // Straight up and a zero direction do not produce NaNs.
    Quat straightUp = Quat::lookRotation({0, 1, 0});
    // Here the direction is parallel to up, so the two span no plane; a NaN component would fail
    // the near checks.
    expectNear(straightUp * Vec3::forward(), {0, 1, 0});
    EXPECT_EQ(Quat::lookRotation({0, 0, 0}), Quat::identity());
}

TEST(Quat, SlerpTakesTheShortArcAndClampsT) {
    Quat a = Quat::identity();
    Quat b = Quat::axisAngle(Vec3::up(), 3.14159265f / 2);
    expectNear(slerp(a, b, 0.5f) * Vec3::forward(), Vec3{0.70710677f, 0, 0.70710677f});
    expectNear(slerp(a, b, 2.0f) * Vec3::forward(), b * Vec3::forward());
    // Without the sign flip the blend would go 270 degrees round, and halfway would face (-0.707,
    // 0, -0.707).
    Quat negB{-b.x, -b.y, -b.z, -b.w};  // same rotation, other hemisphere
    expectNear(slerp(a, negB, 0.5f) * Vec3::forward(), Vec3{0.70710677f, 0, 0.70710677f});
    EXPECT_NEAR(angleBetween(a, rotateTowards(a, b, 30)), 30.0f, 0.05f);
    // The 90 degrees left are under the 180 allowed, so b must come back exactly.
    EXPECT_EQ(rotateTowards(a, b, 180), b);
}

TEST(Mat4, TrsAndInverseRoundTrip) {
    Mat4 m = Mat4::trs({1, 2, 3}, Quat::axisAngle({0, 1, 0}, 1.0f), {2, 2, 2});
    Vec3 p{0.5f, -1, 4};
    expectNear(m.inverse().transformPoint(m.transformPoint(p)), p);
    expectNear(m.transformPoint({0, 0, 0}), {1, 2, 3});
    // A vector ignores the translation, and the turn about y leaves this one alone, so only the
    // scale of 2 shows.
    expectNear(m.transformVector({0, 1, 0}), {0, 2, 0});
}

TEST(SmoothDamp, ConvergesWithoutPassingTheGoalAndZeroTimeSnaps) {
    Vec3 pos{0, 0, 0}, vel{}, goal{10, 0, 0};
    float prev = 0;
    for (int i = 0; i < 300; ++i) {
        // vel carries the speed from one call to the next; 300 steps are 5 seconds, about 17
        // smoothing times.
        pos = smoothDamp(pos, goal, vel, 0.3f, 1.0f / 60);
        EXPECT_LE(pos.x, 10.0f);
        EXPECT_GE(pos.x, prev);
        prev = pos.x;
    }
    EXPECT_NEAR(pos.x, 10.0f, 1e-3f);
    EXPECT_NEAR(vel.length(), 0.0f, 1e-2f);

    // A smoothing time of 0 is taken as 0.0001: the goal is reached in effect at once.
    Vec3 v2{};
    Vec3 snapped = smoothDamp({0, 0, 0}, {5, 5, 5}, v2, 0.0f, 1.0f / 60);
    expectNear(snapped, {5, 5, 5}, 1e-3f);
}
