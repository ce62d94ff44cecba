#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"
#include "engine/render/ModelAsset.h"

namespace engine::render {

// Procedural animation of the part-built characters (see ModelAsset.h).
//
// Convention. A pose is a small two-level hierarchy:
//
//   root  ── legL, legR
//        └─ torso ── head, armL, armR
//
// "root" is not a part of any model: it is the whole body, and it turns about the
// model origin (the ground point between the feet), which is what falling over,
// lying on the back and crouching need. Every other entry turns its part about
// the part's own pivot (the joint, from the model file) and then moves it by
// `offset`, both in the space of its parent. So, with W the model's world matrix
// and poseMatrix() below:
//
//   root  = poseMatrix(root pose, origin)
//   torso = root  * poseMatrix(torso pose, torso.pivot)
//   head  = torso * poseMatrix(head pose, head.pivot)     (armL, armR alike)
//   legL  = root  * poseMatrix(legL pose, legL.pivot)     (legR alike)
//   vertex in world = W * that matrix * vertex position in the model file
//
// resolveBody() does exactly this. Offsets are metres for the standard body
// (hips at kHipHeight); `bodyScale` scales them for smaller or squatter bodies
// (bodyScaleOf gives it from the model). Angles in the clips are for a body
// facing +Z with +Y up; the identity pose is the model as stored (standing).
// Everything here is a pure function of its arguments: no state, no allocation.

struct PartPose {
    Vec3 offset;
    Quat rotation;
    constexpr bool operator==(const PartPose&) const = default;
};

enum class PosePart : std::uint8_t { Root, Torso, Head, ArmL, ArmR, LegL, LegR };
inline constexpr int kPosePartCount = 7;

enum class PoseClip : std::uint8_t {
    None,  // unknown clip: identity everywhere
    ZombieIdle,
    ZombieRun,
    ZombieBite,
    ZombieFall,
    ZombieLie,
    ZombieGetup,
    CivilianWalk,
    CivilianRun,
    CivilianCower1,
    CivilianCower2,
    CivilianCower3,
};

// Hip joint height of the standard 1.8 m body the clips are written for.
inline constexpr float kHipHeight = 0.9f;

struct BodyPose {
    PartPose parts[kPosePartCount];
    const PartPose& operator[](PosePart p) const { return parts[static_cast<int>(p)]; }
    PartPose& operator[](PosePart p) { return parts[static_cast<int>(p)]; }
};

// Name lookups, done once when a model or state is bound rather than per frame.
PoseClip poseClip(std::string_view clip);            // "zombie/run" → ZombieRun; unknown → None
std::optional<PosePart> posePart(std::string_view part);  // "armL" → ArmL; "root" → Root
// Parent in the hierarchy above; Root is its own parent.
PosePart parentOf(PosePart part);

// All entries of a clip at `phase` (0..1 through the clip; looping clips give the
// same pose at 0 and 1, phases outside 0..1 wrap for them and clamp otherwise).
BodyPose bodyPose(PoseClip clip, float phase, float bodyScale = 1.0f);
PartPose poseFor(PoseClip clip, float phase, PosePart part, float bodyScale = 1.0f);
// By name; an unknown clip or part gives the identity pose.
PartPose poseFor(std::string_view clip, float phase, std::string_view part, float bodyScale = 1.0f);

// Cross-fade between two clips' poses (the animation graph's transitions).
PartPose blendPose(const PartPose& a, const PartPose& b, float t);
BodyPose blendBody(const BodyPose& a, const BodyPose& b, float t);

// Turn about `pivot`, then move by the offset.
Mat4 poseMatrix(const PartPose& pose, Vec3 pivot);

// Hip height of the model relative to the standard body, from its torso pivot; 1 without a torso.
float bodyScaleOf(const ModelAsset& model);

// Model-space matrices of the entries (indexed by PosePart) given each part's
// pivot (indexed by PosePart; the Root entry is ignored).
void resolveBody(const BodyPose& pose, const Vec3 (&pivots)[kPosePartCount], Mat4 (&out)[kPosePartCount]);

}  // namespace engine::render
