/*
 * Checks the stick arithmetic as plain functions, with no engine or scene. A touch offset becomes
 * a stick vector in stickDeflection and held keys become one in keysToStick; turnAndMove takes
 * such a vector, shapes its length by the response curve and gives a rotation and a step. Each
 * table pairs inputs with expected results, and expectNear compares them per component within
 * 1e-4, printing the label on a mismatch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/JoystickMath.h"

using namespace engine;
using namespace engine::ui;

namespace {
// Either component of a unit vector at 45 degrees.
constexpr float kHalfSqrt2 = 0.70710678f;

void expectNear(Vec2 a, Vec2 b, const char* label) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << label;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << label;
}
void expectNear(Vec3 a, Vec3 b, const char* label) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << label;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << label;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << label;
}
}  // namespace

// Beyond the dead zone the length is rescaled so that the stick starts from zero instead of
// jumping: 44 pixels give (44/80 - 0.1) / 0.9 = 0.5, and 8.8 pixels give (0.11 - 0.1) / 0.9 =
// 0.1/9. From the rim outwards the length stays 1 and only the direction counts.
TEST(Joystick, DeflectionHasDeadZoneRescaleAndRimClamp) {
    struct Case {
        const char* name;
        Vec2 offset;  // touch - origin, screen pixels (y down)
        Vec2 stick;
    };
    // radius 80, dead zone 0.1 (8 px)
    const std::vector<Case> cases = {
        {"centre", {0, 0}, {0, 0}},
        {"inside dead zone", {4, -3}, {0, 0}},
        {"on the dead zone's edge", {8, 0}, {0, 0}},
        {"just outside", {8.8f, 0}, {0.1f / 9, 0}},
        {"half way after rescale", {44, 0}, {0.5f, 0}},
        {"at the rim", {80, 0}, {1, 0}},
        {"beyond the rim", {200, 0}, {1, 0}},
        {"screen up is stick up", {0, -80}, {0, 1}},
        {"screen down-left", {-44, 0}, {-0.5f, 0}},
        {"diagonal beyond the rim", {150, -150}, {kHalfSqrt2, kHalfSqrt2}},
    };
    StickConfig config;
    Vec2 origin{300, 400};
    for (const Case& c : cases)
        expectNear(stickDeflection(origin, origin + c.offset, config), c.stick, c.name);

    // A zero radius leaves nothing to divide the offset by, so the stick has to read as centred.
    StickConfig noRadius;
    noRadius.radius = 0;
    expectNear(stickDeflection(origin, origin + Vec2{50, 0}, noRadius), {0, 0}, "zero radius");
}

// The curve raises the input to the power 1.5, so 0.25 becomes 0.125. Input above 1 counts as 1
// and negative input as 0.
TEST(Joystick, ResponseCurveAndKeys) {
    StickConfig config;  // exponent 1.5
    for (auto [in, out] : std::vector<std::pair<float, float>>{
             {0, 0}, {0.25f, 0.125f}, {1, 1}, {2, 1}, {-0.5f, 0}})
        EXPECT_NEAR(responseCurve(in, config), out, 1e-6f) << in;

    // Opposite keys cancel, so up, down and left together give plain left, and two neighbouring
    // keys give a diagonal of length 1 rather than the longer (1, 1).
    struct Keys {
        bool up, down, left, right;
        Vec2 stick;
    };
    const std::vector<Keys> keys = {
        {false, false, false, false, {0, 0}},  {true, false, false, false, {0, 1}},
        {false, true, false, false, {0, -1}},  {false, false, false, true, {1, 0}},
        {true, false, false, true, {kHalfSqrt2, kHalfSqrt2}},
        {false, true, true, false, {-kHalfSqrt2, -kHalfSqrt2}},
        {false, false, true, true, {0, 0}},    {true, true, true, false, {-1, 0}},
    };
    for (const Keys& k : keys) {
        Vec2 s = keysToStick(k.up, k.down, k.left, k.right);
        expectNear(s, k.stick, "keys");
    }
}

TEST(Joystick, TurnAndMoveFacesTheStickAndStepsAlongTheNewFacing) {
    struct Case {
        const char* name;
        Vec2 stick;
        float cameraYaw;
        Vec3 facing;
        // Speed times curved stick length times dt: a full stick gives 4 * 1 * 0.5 = 2, a quarter
        // stick 4 * 0.125 * 0.5 = 0.25.
        float distance;  // moveSpeed 4, dt 0.5
    };
    const std::vector<Case> cases = {
        {"up is forward", {0, 1}, 0, {0, 0, 1}, 2},
        {"right is +X", {1, 0}, 0, {1, 0, 0}, 2},
        {"left is -X", {-1, 0}, 0, {-1, 0, 0}, 2},
        {"down is back", {0, -1}, 0, {0, 0, -1}, 2},
        {"diagonal", {kHalfSqrt2, kHalfSqrt2}, 0, {kHalfSqrt2, 0, kHalfSqrt2}, 2},
        {"camera turned right: up is +X", {0, 1}, 90, {1, 0, 0}, 2},
        {"camera turned right: right is -Z", {1, 0}, 90, {0, 0, -1}, 2},
        {"camera turned around", {0, 1}, 180, {0, 0, -1}, 2},
        {"quarter stick follows the curve", {0, 0.25f}, 0, {0, 0, 1}, 4 * 0.125f * 0.5f},
        {"over-long stick counts as full", {0, 3}, 0, {0, 0, 1}, 2},
    };
    // An unrelated starting rotation shows that the new facing comes from stick and camera alone
    // and is not added to the old one.
    Quat start = Quat::axisAngle(Vec3::up(), 2.0f);  // facing somewhere else
    for (const Case& c : cases) {
        TurnAndMove r = turnAndMove(start, c.stick, 4, 0.5f, c.cameraYaw);
        expectNear(r.rotation.forward(), c.facing, c.name);
        expectNear(r.rotation * Vec3::up(), Vec3::up(), c.name);  // stays upright
        expectNear(r.displacement, c.facing * c.distance, c.name);
    }
    // A centred stick gives no direction, so even a turned camera must not rotate the target. The
    // rotation has to come back exactly equal.
    TurnAndMove still = turnAndMove(start, {0, 0}, 4, 0.5f, 30);
    EXPECT_EQ(still.rotation, start);
    EXPECT_EQ(still.displacement, Vec3{});
}
