/*
 * Tests the poses that are computed from a clip and a phase from 0 to 1. Some tests compare the
 * pose of single parts, for loops, leg swing and joins between clips. Others load committed
 * models, resolve the body pose into one matrix per part and measure where the vertices end up, to
 * see that bodies neither sink into the ground nor float. The last ones check body scale, the
 * pivot matrix and blending by numbers.
 */
#include <gtest/gtest.h>

#include "engine/render/ProceduralPose.h"
#include "engine/render/CommittedModels.h"

using namespace engine;
using namespace engine::render;

namespace {

// The clips whose phase wraps around. Falling and getting up are left out because they end in a
// different pose from the one they start in.
constexpr PoseClip kLooping[] = {PoseClip::ZombieIdle,     PoseClip::ZombieRun,      PoseClip::ZombieLie,
                                 PoseClip::CivilianWalk,   PoseClip::CivilianRun,    PoseClip::CivilianCower1,
                                 PoseClip::CivilianCower2, PoseClip::CivilianCower3};

// The angle limit is in degrees and can be loosened by the caller; the limit on the offset is
// fixed.
void expectSamePose(const PartPose& a, const PartPose& b, float degrees = 0.05f) {
    EXPECT_LT(angleBetween(a.rotation, b.rotation), degrees);
    EXPECT_LT(distance(a.offset, b.offset), 1e-4f);
}

// The posed model's vertical extent, through the same path a renderer takes.
struct Extent {
    // Starts inverted, so the first vertex sets both ends.
    float low = 1e9f, high = -1e9f;
};
// Pivots are stored by PosePart number, not in the order of the model's parts, because resolveBody
// and the matrices use that numbering. They must be filled in before resolveBody runs. The model's
// own body scale goes into the pose, so small characters are measured with offsets of their size.
Extent posedExtent(const ModelAsset& model, PoseClip clip, float phase) {
    Vec3 pivots[kPosePartCount];
    for (const ModelPart& p : model.parts)
        if (auto id = posePart(p.name)) pivots[static_cast<int>(*id)] = p.pivot;
    Mat4 mats[kPosePartCount];
    resolveBody(bodyPose(clip, phase, bodyScaleOf(model)), pivots, mats);
    Extent e;
    for (const ModelPart& p : model.parts) {
        // A part with an unknown name follows the root, so it moves with the body as a whole.
        const Mat4& m = mats[static_cast<int>(posePart(p.name).value_or(PosePart::Root))];
        for (const Vertex& v : p.vertices) {
            float y = m.transformPoint(v.position).y;
            e.low = std::min(e.low, y);
            e.high = std::max(e.high, y);
        }
    }
    return e;
}

}  // namespace

TEST(ProceduralPose, NamesResolve) {
    EXPECT_EQ(poseClip("zombie/getup"), PoseClip::ZombieGetup);
    EXPECT_EQ(poseClip("civilian/cower3"), PoseClip::CivilianCower3);
    EXPECT_EQ(poseClip("zombie/dance"), PoseClip::None);
    EXPECT_EQ(posePart("legR"), PosePart::LegR);
    EXPECT_FALSE(posePart("tail"));
    // Arms follow the torso when it leans, while legs hang from the root and do not.
    EXPECT_EQ(parentOf(PosePart::ArmL), PosePart::Torso);
    EXPECT_EQ(parentOf(PosePart::LegL), PosePart::Root);
}

TEST(ProceduralPose, UnknownClipOrPartIsIdentity) {
    for (const char* part : {"root", "torso", "head", "armL", "armR", "legL", "legR"})
        EXPECT_EQ(poseFor("zombie/dance", 0.3f, part), PartPose{}) << part;
    EXPECT_EQ(poseFor("zombie/run", 0.3f, "tail"), PartPose{});
    // A known clip and part is not identity, so the two checks above mean something.
    EXPECT_NE(poseFor("zombie/run", 0.3f, "legL"), PartPose{});
}

TEST(ProceduralPose, LoopingClipsMeetThemselves) {
    for (PoseClip clip : kLooping) {
        SCOPED_TRACE(static_cast<int>(clip));
        // Phase 1.3 must equal 0.3, and phase 1 must equal 0, or the body would jump each time the
        // clip starts over.
        BodyPose start = bodyPose(clip, 0), end = bodyPose(clip, 1), wrapped = bodyPose(clip, 1.3f);
        BodyPose inside = bodyPose(clip, 0.3f);
        for (int i = 0; i < kPosePartCount; ++i) {
            expectSamePose(start.parts[i], end.parts[i]);
            expectSamePose(inside.parts[i], wrapped.parts[i]);
        }
    }
}

TEST(ProceduralPose, RunningLegsSwingInOpposition) {
    for (PoseClip clip : {PoseClip::ZombieRun, PoseClip::CivilianRun, PoseClip::CivilianWalk}) {
        SCOPED_TRACE(static_cast<int>(clip));
        // The steps of one eighth are exact in binary. The right leg is asked for phases up to
        // 1.375, so this relies on wrapping too.
        for (float p = 0; p < 1; p += 0.125f) {
            // Each leg does what the other did half a cycle before.
            expectSamePose(poseFor(clip, p, PosePart::LegL), poseFor(clip, p + 0.5f, PosePart::LegR));
        }
        // Full stride a quarter in: left foot ahead (+Z), right behind.
        Vec3 down{0, -1, 0};
        // A leg at rest hangs straight down, so turning that direction shows where the foot goes.
        // A z above 0.3 means a swing of more than about 17 degrees.
        Vec3 left = poseFor(clip, 0.25f, PosePart::LegL).rotation * down;
        Vec3 right = poseFor(clip, 0.25f, PosePart::LegR).rotation * down;
        EXPECT_GT(left.z, 0.3f);
        EXPECT_LT(right.z, -0.3f);
    }
    // Zombies reach forward while they run.
    Vec3 hand = poseFor(PoseClip::ZombieRun, 0.4f, PosePart::ArmL).rotation * Vec3{0, -1, 0};
    // Within about 26 degrees of straight ahead.
    EXPECT_GT(hand.z, 0.9f);
}

TEST(ProceduralPose, FeetStayOnTheGroundWhileMoving) {
    // civilian2 is one of the small characters, so offsets that ignored the body scale would show
    // up here as sinking or floating.
    for (const char* name : {"zombie0", "zombie4", "civilian0", "civilian2"}) {
        auto model = committedModel(name);
        ASSERT_TRUE(model);
        PoseClip clip = name[0] == 'z' ? PoseClip::ZombieRun : PoseClip::CivilianWalk;
        for (float p = 0; p < 1; p += 0.05f) {
            // The lowest vertex of the whole body is checked, so one foot may be in the air as
            // long as something stays near the ground.
            Extent e = posedExtent(*model, clip, p);
            EXPECT_GT(e.low, -0.04f) << name << " at " << p;
            EXPECT_LT(e.low, 0.08f) << name << " at " << p;
        }
    }
}

TEST(ProceduralPose, LyingIsFlatOnTheBackOnTheGround) {
    BodyPose lie = bodyPose(PoseClip::ZombieLie, 0.5f);
    // Only directions are taken from the torso matrix, and pivots do not affect those, so the
    // remaining ones can stay zero.
    Vec3 pivots[kPosePartCount] = {{}, {0, kHipHeight, 0}};
    Mat4 mats[kPosePartCount];
    resolveBody(lie, pivots, mats);
    Vec3 spine = mats[static_cast<int>(PosePart::Torso)].transformVector(Vec3::up());
    Vec3 chest = mats[static_cast<int>(PosePart::Torso)].transformVector(Vec3::forward());
    // Less than about 6 degrees from level. Face up is checked separately, since a body lying on
    // its front would pass this as well.
    EXPECT_LT(std::abs(spine.y), 0.1f);  // horizontal
    EXPECT_GT(chest.y, 0.9f);            // face up
    // Spines and shoulder humps may press into the street; the plain body lies on it.
    for (const char* name : {"zombie0", "zombie1", "civilian0"}) {
        auto model = committedModel(name);
        ASSERT_TRUE(model);
        Extent e = posedExtent(*model, PoseClip::ZombieLie, 0);
        EXPECT_GT(e.low, -0.06f) << name;  // not sunk into the street
        EXPECT_LT(e.low, 0.06f) << name;   // nor floating
        EXPECT_LT(e.high, 1.0f) << name;  // standing is 1.8; a raised arm may stick up
    }
}

// Falling has to end, and getting up has to start, in the lying pose at phase 0, or the body would
// jump when one clip takes over from another. The upright ends of both clips may differ from the
// rest pose by up to one degree, but hardly at all in offset.
TEST(ProceduralPose, FallLieAndGetUpJoinUp) {
    BodyPose lie = bodyPose(PoseClip::ZombieLie, 0);
    BodyPose fallEnd = bodyPose(PoseClip::ZombieFall, 1), getupStart = bodyPose(PoseClip::ZombieGetup, 0);
    for (int i = 0; i < kPosePartCount; ++i) {
        expectSamePose(fallEnd.parts[i], lie.parts[i]);
        expectSamePose(getupStart.parts[i], lie.parts[i]);
        expectSamePose(bodyPose(PoseClip::ZombieGetup, 1).parts[i], PartPose{}, 1.0f);
        expectSamePose(bodyPose(PoseClip::ZombieFall, 0).parts[i], PartPose{}, 1.0f);
    }
    // Half way down the body is tipping backwards (head toward -Z).
    Vec3 spine = bodyPose(PoseClip::ZombieFall, 0.7f)[PosePart::Root].rotation * Vec3::up();
    EXPECT_LT(spine.z, -0.3f);
}

TEST(ProceduralPose, CoweringIsLowAndStaysAboveGround) {
    auto model = committedModel("civilian0");
    ASSERT_TRUE(model);
    // The None clip leaves each part in its rest pose, so this is the height of the model as
    // built.
    float standing = posedExtent(*model, PoseClip::None, 0).high;
    for (PoseClip clip : {PoseClip::CivilianCower1, PoseClip::CivilianCower2, PoseClip::CivilianCower3}) {
        Extent e = posedExtent(*model, clip, 0.3f);
        EXPECT_GT(e.low, -0.1f) << static_cast<int>(clip);
        // Arms up still reach below standing height, and the body is clearly lower.
        EXPECT_LT(e.high, standing) << static_cast<int>(clip);
        Vec3 hip = bodyPose(clip, 0.3f)[PosePart::Root].offset;
        // The root must drop by more than 0.3. The height check alone could not show this, as
        // raised arms hide how low the body is.
        EXPECT_LT(hip.y, -0.3f) << static_cast<int>(clip);
    }
}

TEST(ProceduralPose, BodyScaleScalesOffsetsOnly) {
    // Half the body scale must halve the drop of the hips but keep the angles, since shorter legs
    // bent equally far lower the body by proportionally less.
    PartPose full = poseFor(PoseClip::CivilianCower3, 0.2f, PosePart::Root, 1.0f);
    PartPose child = poseFor(PoseClip::CivilianCower3, 0.2f, PosePart::Root, 0.5f);
    EXPECT_NEAR(child.offset.y, full.offset.y * 0.5f, 1e-5f);
    EXPECT_LT(angleBetween(child.rotation, full.rotation), 0.01f);
}

TEST(ProceduralPose, PoseMatrixTurnsAboutThePivot) {
    PartPose pose{{0, 0, 0.5f}, Quat::axisAngle(Vec3::right(), -1.5707963f)};
    Mat4 m = poseMatrix(pose, {0.3f, 1.4f, 0});
    // The matrix turns about the pivot and then adds the offset, so the joint itself moves by just
    // the 0.5 in z. The hand starts 0.6 below it; the quarter turn makes that 0.6 forward, and the
    // offset brings z to 0.6 + 0.5 = 1.1.
    EXPECT_LT(distance(m.transformPoint({0.3f, 1.4f, 0}), Vec3(0.3f, 1.4f, 0.5f)), 1e-5f);  // joint stays, then moves
    // A hanging hand 0.6 below the shoulder is raised to point forward.
    EXPECT_LT(distance(m.transformPoint({0.3f, 0.8f, 0}), Vec3(0.3f, 1.4f, 1.1f)), 1e-5f);
    // Half way between rest and the pose: half the offset, and 45 of the 90 degrees.
    PartPose half = blendPose(PartPose{}, pose, 0.5f);
    EXPECT_NEAR(half.offset.z, 0.25f, 1e-6f);
    EXPECT_NEAR(angleBetween(half.rotation, Quat{}), 45.0f, 0.01f);
}
