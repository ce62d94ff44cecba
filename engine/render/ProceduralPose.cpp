#include "engine/render/ProceduralPose.h"

#include <cmath>
#include <numbers>

namespace engine::render {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTau = 2 * kPi;
constexpr float kDeg = kPi / 180.0f;

// Signs, for a body facing +Z: pitch > 0 tips the top forward (so a hanging limb
// swings back; raising an arm forward is a negative pitch); roll > 0 turns +X
// toward +Y; yaw > 0 turns forward toward +X (right).
Quat pitch(float deg) { return Quat::axisAngle(Vec3::right(), deg * kDeg); }
Quat roll(float deg) { return Quat::axisAngle(Vec3::forward(), deg * kDeg); }
Quat yaw(float deg) { return Quat::axisAngle(Vec3::up(), deg * kDeg); }
Quat pitchRoll(float p, float r) { return pitch(p) * roll(r); }

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

bool loops(PoseClip clip) {
    switch (clip) {
        case PoseClip::ZombieBite:
        case PoseClip::ZombieFall:
        case PoseClip::ZombieGetup: return false;
        default: return true;
    }
}

PartPose& at(BodyPose& b, PosePart p) { return b[p]; }

// Arms outward: the left arm sits at -X, so its outward roll is negative.
void arms(BodyPose& b, float pitchL, float pitchR, float out = 0) {
    at(b, PosePart::ArmL).rotation = pitchRoll(pitchL, -out);
    at(b, PosePart::ArmR).rotation = pitchRoll(pitchR, out);
}
void legs(BodyPose& b, float pitchL, float pitchR) {
    at(b, PosePart::LegL).rotation = pitch(pitchL);
    at(b, PosePart::LegR).rotation = pitch(pitchR);
}

// Lying on the back along -Z; the root turns about the feet, so the body's
// axis lands on the ground and the lift brings the back up onto it.
constexpr float kLieLift = 0.14f;

// Rigid legs swung apart lift the hips off the ground; this much lowers them back.
// The foot's toe (or heel) tips down by about its own length as the leg swings,
// so the hips come down a little less than the leg alone would ask.
float legDrop(float degrees) {
    float a = std::abs(degrees) * kDeg;
    return std::max(0.0f, kHipHeight * (1 - std::cos(a)) - 0.15f * std::sin(a));
}

void lying(BodyPose& b, float amount, float s) {
    at(b, PosePart::Root) = {{0, kLieLift * amount * s, 0}, pitch(-90 * amount)};
    at(b, PosePart::Head).rotation = pitch(-10 * amount);
    arms(b, -20 * amount, -35 * amount, 25 * amount);
    legs(b, -8 * amount, 6 * amount);
}

void zombieIdle(BodyPose& b, float t, float) {
    float sway = std::sin(t);
    at(b, PosePart::Root).rotation = roll(3 * sway);
    at(b, PosePart::Torso).rotation = pitchRoll(8 + 2 * std::sin(2 * t), -2 * sway);
    at(b, PosePart::Head).rotation = pitchRoll(12, 7 * std::sin(t + 1));
    arms(b, -45 + 5 * std::sin(t + 0.5f), -50 + 5 * std::sin(t + 2), 6);
}

void zombieRun(BodyPose& b, float t, float s) {
    float swing = std::sin(t);
    float bob = 0.5f + 0.5f * std::cos(2 * t);  // highest as the legs pass, twice a cycle
    // A lurch from side to side with each step: the shamble.
    at(b, PosePart::Root) = {{0, (0.05f * bob - legDrop(32 * swing)) * s, 0}, roll(5 * swing)};
    at(b, PosePart::Torso).rotation = pitchRoll(15 + 3 * bob, -3 * swing);
    at(b, PosePart::Head).rotation = pitchRoll(10 + 6 * std::sin(2 * t), 6 * swing);
    float armBob = 7 * std::sin(2 * t + 0.6f);
    arms(b, -85 + armBob + 5 * swing, -85 + armBob - 5 * swing, -4);
    legs(b, -32 * swing, 32 * swing);
}

void zombieBite(BodyPose& b, float p, float s) {
    // Quick lunge to 40 %, slower recovery.
    float e = p < 0.4f ? smooth(p / 0.4f) : smooth((1 - p) / 0.6f);
    at(b, PosePart::Root).offset = {0, -legDrop(25 * e) * s, 0.3f * e * s};
    at(b, PosePart::Torso).rotation = pitch(10 + 25 * e);
    at(b, PosePart::Head) = {{0, 0, 0.08f * e * s}, pitch(-20 * e)};
    arms(b, -80 - 25 * e, -80 - 25 * e, -12 * e);
    legs(b, -25 * e, 18 * e);
}

void zombieFall(BodyPose& b, float p, float s) {
    float a = p * p;  // gathers speed as it goes over
    lying(b, a, s);
    // The arms fly up on the way down.
    float fling = std::sin(kPi * p);
    arms(b, -20 * a - 90 * fling, -35 * a - 80 * fling, 25 * a + 20 * fling);
}

void zombieGetup(BodyPose& b, float p, float s) {
    float a = 1 - smooth(p);
    lying(b, a, s);
    // Sit up first, then rise: torso curls forward and the legs tuck in mid-way.
    float mid = std::sin(kPi * p);
    at(b, PosePart::Torso).rotation = pitch(55 * mid);
    legs(b, -8 * a - 45 * mid, 6 * a - 40 * mid);
    arms(b, -20 * a - 50 * mid, -35 * a - 60 * mid, 25 * a);
}

void civilianWalk(BodyPose& b, float t, float s) {
    float swing = std::sin(t);
    at(b, PosePart::Root).offset = {0, (0.025f * (0.5f + 0.5f * std::cos(2 * t)) - legDrop(25 * swing)) * s, 0};
    at(b, PosePart::Torso).rotation = yaw(4 * swing);
    legs(b, -25 * swing, 25 * swing);
    arms(b, 20 * swing, -20 * swing, 4);
}

void civilianRun(BodyPose& b, float t, float s) {
    float swing = std::sin(t);
    at(b, PosePart::Root).offset = {0, (0.06f * (0.5f + 0.5f * std::cos(2 * t)) - legDrop(42 * swing)) * s, 0};
    at(b, PosePart::Torso).rotation = pitch(14) * yaw(7 * swing);
    at(b, PosePart::Head).rotation = pitch(-8);
    legs(b, -42 * swing, 42 * swing);
    // Pumping: held forward, swinging hard against the legs.
    arms(b, -25 + 45 * swing, -25 - 45 * swing, 8);
}

void civilianCower1(BodyPose& b, float t, float s) {
    float shiver = 1.5f * std::sin(6 * t);
    at(b, PosePart::Root) = {{0, -0.31f * s, 0}, roll(shiver)};
    at(b, PosePart::Torso).rotation = pitch(35);
    at(b, PosePart::Head).rotation = pitch(30);
    arms(b, -160 + shiver, -160 - shiver, -10);
    legs(b, -60, -55);
}

void civilianCower2(BodyPose& b, float t, float s) {
    float shake = 4 * std::sin(2 * t);
    at(b, PosePart::Root).offset = {0, -0.38f * s, 0};
    at(b, PosePart::Torso).rotation = pitch(-5);
    at(b, PosePart::Head).rotation = pitch(-10);
    arms(b, -165 + shake, -165 - shake, 25);
    legs(b, 60, 62);
}

void civilianCower3(BodyPose& b, float t, float s) {
    float rock = 4 * std::sin(t);
    at(b, PosePart::Root).offset = {0, -0.68f * s, 0};
    at(b, PosePart::Torso).rotation = pitch(40 + rock);
    at(b, PosePart::Head).rotation = pitch(30);
    arms(b, -65, -65, -25);
    legs(b, -80, -78);
}

}  // namespace

PoseClip poseClip(std::string_view clip) {
    struct Entry {
        std::string_view name;
        PoseClip clip;
    };
    static constexpr Entry kClips[] = {
        {"zombie/idle", PoseClip::ZombieIdle},       {"zombie/run", PoseClip::ZombieRun},
        {"zombie/bite", PoseClip::ZombieBite},       {"zombie/fall", PoseClip::ZombieFall},
        {"zombie/lie", PoseClip::ZombieLie},         {"zombie/getup", PoseClip::ZombieGetup},
        {"civilian/walk", PoseClip::CivilianWalk},   {"civilian/run", PoseClip::CivilianRun},
        {"civilian/cower1", PoseClip::CivilianCower1}, {"civilian/cower2", PoseClip::CivilianCower2},
        {"civilian/cower3", PoseClip::CivilianCower3},
    };
    for (const Entry& e : kClips)
        if (e.name == clip) return e.clip;
    return PoseClip::None;
}

std::optional<PosePart> posePart(std::string_view part) {
    static constexpr std::string_view kNames[kPosePartCount] = {"root", "torso", "head", "armL",
                                                                "armR", "legL",  "legR"};
    for (int i = 0; i < kPosePartCount; ++i)
        if (kNames[i] == part) return static_cast<PosePart>(i);
    return std::nullopt;
}

PosePart parentOf(PosePart part) {
    switch (part) {
        case PosePart::Head:
        case PosePart::ArmL:
        case PosePart::ArmR: return PosePart::Torso;
        default: return PosePart::Root;
    }
}

BodyPose bodyPose(PoseClip clip, float phase, float bodyScale) {
    BodyPose b;
    if (!std::isfinite(phase)) phase = 0;
    phase = loops(clip) ? phase - std::floor(phase) : std::clamp(phase, 0.0f, 1.0f);
    float t = kTau * phase;
    float s = bodyScale;
    switch (clip) {
        case PoseClip::None: break;
        case PoseClip::ZombieIdle: zombieIdle(b, t, s); break;
        case PoseClip::ZombieRun: zombieRun(b, t, s); break;
        case PoseClip::ZombieBite: zombieBite(b, phase, s); break;
        case PoseClip::ZombieFall: zombieFall(b, phase, s); break;
        case PoseClip::ZombieLie: lying(b, 1, s); break;
        case PoseClip::ZombieGetup: zombieGetup(b, phase, s); break;
        case PoseClip::CivilianWalk: civilianWalk(b, t, s); break;
        case PoseClip::CivilianRun: civilianRun(b, t, s); break;
        case PoseClip::CivilianCower1: civilianCower1(b, t, s); break;
        case PoseClip::CivilianCower2: civilianCower2(b, t, s); break;
        case PoseClip::CivilianCower3: civilianCower3(b, t, s); break;
    }
    return b;
}

PartPose poseFor(PoseClip clip, float phase, PosePart part, float bodyScale) {
    return bodyPose(clip, phase, bodyScale)[part];
}

PartPose poseFor(std::string_view clip, float phase, std::string_view part, float bodyScale) {
    auto p = posePart(part);
    if (!p) return {};
    return poseFor(poseClip(clip), phase, *p, bodyScale);
}

PartPose blendPose(const PartPose& a, const PartPose& b, float t) {
    return {lerp(a.offset, b.offset, std::clamp(t, 0.0f, 1.0f)), slerp(a.rotation, b.rotation, t)};
}

BodyPose blendBody(const BodyPose& a, const BodyPose& b, float t) {
    BodyPose out;
    for (int i = 0; i < kPosePartCount; ++i) out.parts[i] = blendPose(a.parts[i], b.parts[i], t);
    return out;
}

Mat4 poseMatrix(const PartPose& pose, Vec3 pivot) {
    return Mat4::trs(pivot + pose.offset - pose.rotation * pivot, pose.rotation, Vec3::one());
}

float bodyScaleOf(const ModelAsset& model) {
    for (const ModelPart& part : model.parts)
        if (part.name == "torso" && part.pivot.y > 0) return part.pivot.y / kHipHeight;
    return 1.0f;
}

void resolveBody(const BodyPose& pose, const Vec3 (&pivots)[kPosePartCount], Mat4 (&out)[kPosePartCount]) {
    // Parents come before children in PosePart order.
    out[0] = poseMatrix(pose.parts[0], Vec3::zero());
    for (int i = 1; i < kPosePartCount; ++i) {
        auto part = static_cast<PosePart>(i);
        out[i] = out[static_cast<int>(parentOf(part))] * poseMatrix(pose.parts[i], pivots[i]);
    }
}

}  // namespace engine::render
