#include <fstream>
#include <functional>
#include <stdexcept>

#include "AssetGen.h"
#include "Mesh.h"
#include "engine/render/ModelLoader.h"
#include "engine/render/ProceduralPose.h"

namespace assetgen {

namespace {

using engine::render::ModelAsset;

// ---- characters ----------------------------------------------------------
//
// Every character uses the standard joints of ProceduralPose.h scaled by `s`
// (hips at kHipHeight * s), faces +Z and stands on the origin. What tells the
// zombie types apart is the outline: widths, stoop, and the gear they carry.

struct Body {
    float s = 1;              // whole body scale (the child, the squat zombie)
    float hip = 0.9f;         // joint heights before scaling
    float shoulderY = 1.42f;
    float neckY = 1.5f;
    float legX = 0.1f, legW = 0.15f, legD = 0.17f;
    float waistW = 0.34f, chestW = 0.42f, torsoD = 0.22f;
    float shoulderX = 0.27f, armW = 0.11f, armD = 0.12f, armLen = 0.62f;
    float headW = 0.22f, headH = 0.26f, headD = 0.24f;
    float headForward = 0;    // stoop: the head sits ahead of the neck
};

Vec3 sc(const Body& b, Vec3 v) { return v * b.s; }

// Type accents: fixed colours in the hair column of every zombie skin, below the hair,
// so each type keeps its mark whatever horde colour it wears.
enum class Accent { Cross, Flash, Glow, Spines };
void accent(MeshBuilder& m, Accent a) {
    const float v[] = {0.385f, 0.555f, 0.725f, 0.9f};
    m.fixedUv({(static_cast<float>(kHair) + 0.5f) / static_cast<float>(kColumns), v[static_cast<int>(a)]});
}

void legs(MeshBuilder& m, const Body& b) {
    for (int side = 0; side < 2; ++side) {
        float x = side == 0 ? -b.legX : b.legX;
        m.part(side == 0 ? "legL" : "legR", sc(b, {x, b.hip, 0}));
        m.column(side == 0 ? kLegL : kLegR);
        m.block({sc(b, {x, b.hip * 0.5f + 0.04f, 0}), sc(b, {b.legW, b.hip - 0.08f, b.legD}), 0.9f, 0.9f});
        m.box(sc(b, {x, 0.04f, 0.04f}), sc(b, {b.legW + 0.01f, 0.08f, b.legD + 0.1f}));  // foot
    }
}

void torso(MeshBuilder& m, const Body& b) {
    m.part("torso", sc(b, {0, b.hip, 0}));
    m.column(kTorso);
    float h = b.neckY - b.hip + 0.02f;
    m.block({sc(b, {0, b.hip + h * 0.5f - 0.02f, 0}), sc(b, {b.waistW, h, b.torsoD}), b.chestW / b.waistW, 1.05f});
}

void head(MeshBuilder& m, const Body& b) {
    m.part("head", sc(b, {0, b.neckY, 0}));
    m.column(kHead);
    m.box(sc(b, {0, b.neckY + 0.04f, b.headForward * 0.5f}), sc(b, {0.1f, 0.1f, 0.1f}));  // neck
    m.box(sc(b, {0, b.neckY + 0.06f + b.headH * 0.5f, 0.02f + b.headForward}), sc(b, {b.headW, b.headH, b.headD}));
}

void arm(MeshBuilder& m, const Body& b, bool left, float length, float width) {
    float x = left ? -b.shoulderX : b.shoulderX;
    m.part(left ? "armL" : "armR", sc(b, {x, b.shoulderY, 0}));
    m.column(left ? kArmL : kArmR);
    m.block({sc(b, {x, b.shoulderY + 0.04f - length * 0.5f, 0}), sc(b, {width, length + 0.08f, b.armD}), 1.1f,
             1.1f});
}

void arms(MeshBuilder& m, const Body& b) {
    arm(m, b, true, b.armLen, b.armW);
    arm(m, b, false, b.armLen, b.armW);
}

ModelAsset zombie0() {  // plain biter: the ordinary shambler
    Body b;
    MeshBuilder m("zombie0");
    torso(m, b);
    m.column(kGear);  // torn shirt flap
    m.block({{0.08f, 1.0f, 0.12f}, {0.16f, 0.2f, 0.03f}, 0.6f, 1});
    head(m, b);
    m.column(kHair);
    m.box({0, 1.82f, -0.01f}, {0.2f, 0.04f, 0.2f});
    arms(m, b);
    legs(m, b);
    return m.finish();
}

ModelAsset zombie1() {  // shooter: thin, one long arm ending in a tube
    Body b;
    b.waistW = 0.24f;
    b.chestW = 0.28f;
    b.torsoD = 0.17f;
    b.shoulderX = 0.2f;
    b.legX = 0.075f;
    b.legW = 0.1f;
    b.legD = 0.12f;
    b.armW = 0.08f;
    b.armD = 0.09f;
    b.headW = 0.18f;
    b.headH = 0.3f;
    b.headD = 0.2f;
    MeshBuilder m("zombie1");
    torso(m, b);
    head(m, b);
    arm(m, b, true, 0.5f, 0.08f);  // the withered one
    arm(m, b, false, 0.78f, 0.09f);
    m.column(kGear);
    // The tube grows out of the hand and reaches past the knee.
    m.prism({0.2f, 0.66f, 0}, {0.2f, 0.2f, 0}, 0.07f, 0.06f, 6);
    accent(m, Accent::Flash);
    m.prism({0.2f, 0.24f, 0}, {0.2f, 0.12f, 0}, 0.13f, 0.15f, 6);  // muzzle, flash-bright
    legs(m, b);
    return m.finish();
}

ModelAsset zombie2() {  // berserker: hulking shoulders, small head sunk between them
    Body b;
    b.shoulderY = 1.45f;
    b.waistW = 0.42f;
    b.chestW = 0.8f;
    b.torsoD = 0.36f;
    b.shoulderX = 0.5f;
    b.armW = 0.2f;
    b.armD = 0.2f;
    b.armLen = 0.78f;
    b.legX = 0.14f;
    b.legW = 0.2f;
    b.legD = 0.22f;
    b.headW = 0.2f;
    b.headH = 0.22f;
    b.headD = 0.22f;
    b.neckY = 1.45f;
    b.headForward = 0.08f;
    MeshBuilder m("zombie2");
    torso(m, b);
    // Shoulder humps, the widest thing on the battlefield, glowing.
    accent(m, Accent::Glow);
    m.block({{-0.36f, 1.5f, 0}, {0.3f, 0.2f, 0.36f}, 0.7f, 0.8f});
    m.block({{0.36f, 1.5f, 0}, {0.3f, 0.2f, 0.36f}, 0.7f, 0.8f});
    head(m, b);
    arm(m, b, true, b.armLen, b.armW);
    accent(m, Accent::Glow);
    m.box({-0.5f, 0.68f, 0.02f}, {0.26f, 0.2f, 0.26f});  // fists
    arm(m, b, false, b.armLen, b.armW);
    accent(m, Accent::Glow);
    m.box({0.5f, 0.68f, 0.02f}, {0.26f, 0.2f, 0.26f});
    legs(m, b);
    return m.finish();
}

ModelAsset zombie3() {  // healer: hunched over, a big pouch on the back
    Body b;
    b.neckY = 1.36f;
    b.shoulderY = 1.3f;
    b.headForward = 0.22f;
    b.headH = 0.24f;
    MeshBuilder m("zombie3");
    m.part("torso", {0, b.hip, 0});
    m.column(kTorso);
    // Bent forward from the hips: the top slides ahead.
    m.block({{0, 1.12f, 0.02f}, {0.34f, 0.48f, 0.24f}, 1.15f, 1.0f, {0, -0.02f, 0.14f}});
    m.column(kGear);
    // A backpack that rides up over the hunched shoulders, seen from the front too.
    m.block({{0, 1.3f, -0.2f}, {0.5f, 0.62f, 0.3f}, 0.85f, 0.8f, {0, 0, 0.1f}});
    accent(m, Accent::Cross);  // a big white cross on the pack and on the chest
    m.box({0, 1.34f, -0.37f}, {0.34f, 0.1f, 0.04f});
    m.box({0, 1.34f, -0.37f}, {0.1f, 0.34f, 0.04f});
    m.box({0, 1.63f, -0.16f}, {0.3f, 0.04f, 0.1f});  // on the top of the pack, seen from above
    m.box({0, 1.63f, -0.16f}, {0.1f, 0.04f, 0.3f});
    m.box({0, 1.18f, 0.24f}, {0.2f, 0.07f, 0.03f});
    m.box({0, 1.18f, 0.24f}, {0.07f, 0.2f, 0.03f});
    head(m, b);
    b.shoulderY = 1.3f;
    m.part("armL", {-0.27f, 1.3f, 0.1f});
    m.column(kArmL);
    m.block({{-0.27f, 1.0f, 0.14f}, {0.11f, 0.66f, 0.12f}, 1.1f, 1.1f});
    m.part("armR", {0.27f, 1.3f, 0.1f});
    m.column(kArmR);
    m.block({{0.27f, 1.0f, 0.14f}, {0.11f, 0.66f, 0.12f}, 1.1f, 1.1f});
    m.column(kGear);
    m.box({0.27f, 0.66f, 0.16f}, {0.14f, 0.1f, 0.14f});  // pouch in hand
    legs(m, b);
    return m.finish();
}

ModelAsset zombie4() {  // area attacker: wide and squat, spines along the back, flared arms
    Body b;
    b.s = 0.8f;  // short all over; the widths below make up for it
    b.waistW = 0.7f;
    b.chestW = 0.85f;
    b.torsoD = 0.42f;
    b.legX = 0.19f;
    b.legW = 0.22f;
    b.legD = 0.24f;
    b.shoulderX = 0.5f;
    b.armW = 0.16f;
    b.armD = 0.18f;
    b.headW = 0.26f;
    b.headH = 0.22f;
    b.headD = 0.26f;
    b.neckY = 1.46f;
    MeshBuilder m("zombie4");
    torso(m, b);
    accent(m, Accent::Spines);
    for (int i = 0; i < 5; ++i) {  // spines fanning up and back
        float x = -0.3f + 0.15f * static_cast<float>(i);
        float tall = i == 2 ? 0.42f : (i == 1 || i == 3 ? 0.34f : 0.24f);
        m.block({{x, 1.08f, -0.2f}, {0.1f, tall, 0.12f}, 0, 0, {x * 0.3f, 0, -0.14f}});
    }
    head(m, b);
    for (int side = 0; side < 2; ++side) {
        bool left = side == 0;
        float x = (left ? -b.shoulderX : b.shoulderX) * b.s;
        arm(m, b, left, 0.55f, b.armW);
        m.column(left ? kArmL : kArmR);
        // The arm flares into a wide paddle.
        m.block({{x * 1.12f, 0.62f, 0}, {0.14f, 0.24f, 0.16f}, 2.6f, 1.3f});
    }
    legs(m, b);
    return m.finish();
}

ModelAsset civilian(int look) {
    Body b;
    MeshBuilder m("civilian" + std::to_string(look));
    if (look == 1) {  // woman: narrower, skirt, long hair
        b.chestW = 0.36f;
        b.waistW = 0.3f;
        b.shoulderX = 0.23f;
        b.armW = 0.09f;
        b.legW = 0.12f;
        b.legX = 0.08f;
        b.headW = 0.2f;
    } else if (look == 2) {  // child
        b.s = 0.66f;
        b.headW = 0.27f;
        b.headH = 0.3f;
        b.headD = 0.28f;
        b.neckY = 1.48f;
    } else if (look == 3) {  // elderly: a stoop and a hat
        b.headForward = 0.1f;
        b.neckY = 1.47f;
        b.shoulderY = 1.39f;
    }
    torso(m, b);
    if (look == 1) {
        m.column(kGear);
        m.block({{0, 0.7f, 0}, {0.34f, 0.38f, 0.26f}, 0.9f, 0.9f, {}});  // skirt, wider at the hem
        m.block({{0, 0.73f, 0}, {0.42f, 0.32f, 0.3f}, 0.82f, 0.82f, {}});
    }
    head(m, b);
    float top = (b.neckY + 0.06f + b.headH) * b.s;
    float fwd = (0.02f + b.headForward) * b.s;
    m.column(kHair);
    if (look == 1) {
        m.box({0, top - 0.02f, fwd - 0.01f}, {0.22f, 0.06f, 0.26f});
        m.block({{0, top - 0.2f, fwd - 0.12f}, {0.22f, 0.34f, 0.06f}, 1.1f, 1.0f});  // down the back
    } else if (look == 3) {
        m.box({0, top + 0.005f, fwd}, {0.34f, 0.02f, 0.36f});  // brim
        m.box({0, top + 0.06f, fwd}, {0.22f, 0.1f, 0.24f});    // crown
    } else {
        m.box({0, top - 0.02f * b.s, fwd - 0.01f * b.s}, sc(b, {b.headW + 0.01f, 0.06f, b.headD + 0.01f}));
    }
    arms(m, b);
    legs(m, b);
    return m.finish();
}

// ---- city ----------------------------------------------------------------
//
// Buildings stand on a 1 x 1 footprint centred on the origin; the scene scales
// them uniformly. Walls map u across each wall and v down it, below the roof
// strip at the top of the facade texture.

constexpr float kRoofV = 4.0f / 128.0f;

void ledges(MeshBuilder& m, float height, int floors, float first) {
    float step = (height - first) / static_cast<float>(floors);
    for (int i = 0; i < floors; ++i) {
        float y = first + step * static_cast<float>(i);
        m.box({0, y, 0}, {1.0f, 0.012f, 1.0f});
    }
}

ModelAsset buildingA() {  // office tower
    MeshBuilder m("building_a");
    m.part("body", {});
    m.facade(0, 2.4f, kRoofV);
    m.box({0, 1.2f, 0}, {0.96f, 2.4f, 0.96f});
    m.fixedUv({0.5f, kRoofV * 0.5f});
    ledges(m, 2.4f, 8, 0.3f);
    m.box({0, 2.43f, 0.47f}, {0.96f, 0.06f, 0.02f});  // parapet
    m.box({0, 2.43f, -0.47f}, {0.96f, 0.06f, 0.02f});
    m.box({0.47f, 2.43f, 0}, {0.02f, 0.06f, 0.92f});
    m.box({-0.47f, 2.43f, 0}, {0.02f, 0.06f, 0.92f});
    m.box({0.2f, 2.48f, -0.15f}, {0.3f, 0.16f, 0.25f});  // plant room
    m.prism({-0.25f, 2.4f, 0.2f}, {-0.25f, 2.9f, 0.2f}, 0.015f, 0.008f, 4);  // aerial
    return m.finish();
}

ModelAsset buildingB() {  // shop row with an awning
    MeshBuilder m("building_b");
    m.part("body", {});
    m.facade(0, 1.0f, kRoofV);
    m.box({0, 0.5f, 0}, {0.96f, 1.0f, 0.96f});
    m.fixedUv({0.5f, kRoofV * 0.5f});
    m.box({0, 1.04f, 0}, {1.0f, 0.08f, 1.0f});  // cornice
    m.block({{0, 0.36f, 0.55f}, {0.9f, 0.04f, 0.14f}, 1, 1, {0, 0.05f, -0.03f}});  // awning
    m.box({-0.25f, 1.12f, 0.1f}, {0.16f, 0.1f, 0.16f});
    return m.finish();
}

ModelAsset buildingC() {  // apartments with a set-back top and a water tank
    MeshBuilder m("building_c");
    m.part("body", {});
    m.facade(0, 1.6f, kRoofV);
    m.box({0, 0.8f, 0}, {0.96f, 1.6f, 0.96f});
    m.facade(1.6f, 1.9f, kRoofV);
    m.box({0, 1.75f, -0.1f}, {0.7f, 0.3f, 0.6f});
    m.fixedUv({0.5f, kRoofV * 0.5f});
    ledges(m, 1.6f, 5, 0.32f);
    m.prism({0.3f, 1.6f, 0.3f}, {0.3f, 1.78f, 0.3f}, 0.1f, 0.1f, 8);
    m.block({{0.3f, 1.82f, 0.3f}, {0.2f, 0.08f, 0.2f}, 0, 0});  // tank lid
    return m.finish();
}

ModelAsset buildingD() {  // house with a pitched roof and a chimney
    MeshBuilder m("building_d");
    m.part("body", {});
    m.facade(0, 0.5f, kRoofV);
    m.box({0, 0.25f, 0}, {0.9f, 0.5f, 0.9f});
    m.fixedUv({0.5f, kRoofV * 0.5f});
    m.block({{0, 0.65f, 0}, {1.0f, 0.3f, 1.0f}, 1.0f, 0.0f});  // gable ridge along X
    m.box({0.28f, 0.75f, -0.2f}, {0.1f, 0.3f, 0.1f});
    m.box({0, 0.12f, 0.455f}, {0.16f, 0.24f, 0.02f});  // door step
    return m.finish();
}

ModelAsset tile(const std::string& name, Vec2 uv0, Vec2 uv1, float thickness) {
    MeshBuilder m(name);
    m.part("body", {});
    m.planar(uv0, uv1);
    m.box({0, -thickness * 0.5f, 0}, {1, thickness, 1});
    return m.finish();
}

// The road's asphalt keeps its top rows for white paint (see textures).
constexpr Vec2 kAsphalt0{0, 4.0f / 64.0f}, kAsphalt1{1, 1};
constexpr Vec2 kPaint{0.5f, 2.0f / 64.0f};

ModelAsset crossing() {
    MeshBuilder m("crossing");
    m.part("body", {});
    m.planar(kAsphalt0, kAsphalt1);
    m.box({0, -0.01f, 0}, {1, 0.02f, 1});
    m.fixedUv(kPaint);
    for (int i = 0; i < 5; ++i) m.box({-0.4f + 0.2f * static_cast<float>(i), 0.002f, 0}, {0.1f, 0.004f, 0.6f});
    return m.finish();
}

ModelAsset sidewalk() {  // a kerb-high slab, 1 x 1
    MeshBuilder m("sidewalk");
    m.part("body", {});
    m.planar({0, 0}, {1, 1});
    m.box({0, 0.075f, 0}, {1, 0.15f, 1});
    return m.finish();
}

ModelAsset kerb() {  // 1 m along X
    MeshBuilder m("kerb");
    m.part("body", {});
    m.swatch(kConcrete);
    m.block({{0, 0.08f, 0}, {1, 0.16f, 0.2f}, 1, 0.8f});
    return m.finish();
}

ModelAsset fence() {  // 1 m along X, repeated by the scene
    MeshBuilder m("fence");
    m.part("body", {});
    m.swatch(kFenceDark);
    m.box({-0.47f, 0.55f, 0}, {0.06f, 1.1f, 0.06f});
    m.box({0.47f, 0.55f, 0}, {0.06f, 1.1f, 0.06f});
    m.box({0, 0.3f, 0}, {1, 0.05f, 0.03f});
    m.box({0, 0.85f, 0}, {1, 0.05f, 0.03f});
    for (int i = 0; i < 4; ++i) m.block({{-0.3f + 0.2f * static_cast<float>(i), 0.5f, 0}, {0.03f, 0.96f, 0.02f}, 1, 1});
    return m.finish();
}

ModelAsset lowWall() {  // 1 m along X
    MeshBuilder m("low_wall");
    m.part("body", {});
    m.swatch(kBrick);
    m.box({0, 0.28f, 0}, {1, 0.56f, 0.3f});
    m.swatch(kStone);
    m.box({0, 0.59f, 0}, {1.0f, 0.06f, 0.36f});
    return m.finish();
}

ModelAsset tree() {
    MeshBuilder m("tree");
    m.part("body", {});
    m.swatch(kBark);
    m.prism({0, 0, 0}, {0, 1.8f, 0}, 0.16f, 0.1f, 6);
    m.swatch(kLeafDark);
    m.block({{0, 2.2f, 0}, {1.8f, 1.0f, 1.8f}, 0.55f, 0.55f, {}, Quat::euler(0, 20, 0)});
    m.swatch(kLeaf);
    m.block({{0, 3.0f, 0}, {1.3f, 0.9f, 1.3f}, 0.35f, 0.35f, {}, Quat::euler(0, 55, 0)});
    m.block({{0, 3.6f, 0}, {0.6f, 0.5f, 0.6f}, 0.0f, 0.0f});
    return m.finish();
}

ModelAsset bench() {  // 1.6 m long, faces +Z
    MeshBuilder m("bench");
    m.part("body", {});
    m.swatch(kWood);
    m.box({0, 0.45f, 0}, {1.6f, 0.05f, 0.42f});
    m.block({{0, 0.72f, -0.22f}, {1.6f, 0.3f, 0.04f}, 1, 1, {0, 0, -0.06f}});
    m.swatch(kMetal);
    for (float x : {-0.7f, 0.7f}) {
        m.box({x, 0.21f, 0.15f}, {0.05f, 0.42f, 0.05f});
        m.box({x, 0.21f, -0.15f}, {0.05f, 0.42f, 0.05f});
    }
    return m.finish();
}

ModelAsset lamp() {
    MeshBuilder m("lamp");
    m.part("body", {});
    m.swatch(kMetal);
    m.prism({0, 0, 0}, {0, 0.3f, 0}, 0.14f, 0.1f, 6);
    m.prism({0, 0.3f, 0}, {0, 4.0f, 0}, 0.06f, 0.045f, 6);
    m.box({0, 3.95f, 0.35f}, {0.06f, 0.06f, 0.7f});
    m.block({{0, 3.88f, 0.7f}, {0.3f, 0.12f, 0.4f}, 0.6f, 0.6f});
    m.swatch(kLampLight);
    m.box({0, 3.81f, 0.7f}, {0.26f, 0.02f, 0.34f});
    return m.finish();
}

ModelAsset car() {  // 4.2 m long along Z, front at +Z
    MeshBuilder m("car");
    m.part("body", {});
    m.swatch(kCarRed);
    m.box({0, 0.55f, 0}, {1.8f, 0.55f, 4.2f});
    m.block({{0, 1.07f, -0.2f}, {1.6f, 0.5f, 2.2f}, 0.85f, 0.7f, {0, 0, -0.1f}});
    m.swatch(kGlass);
    m.block({{0, 1.08f, -0.2f}, {1.62f, 0.34f, 2.0f}, 0.85f, 0.72f, {0, 0, -0.1f}});
    m.swatch(kTyre);
    for (float x : {-0.86f, 0.86f})
        for (float z : {-1.35f, 1.35f}) m.prism({x - 0.12f, 0.34f, z}, {x + 0.12f, 0.34f, z}, 0.34f, 0.34f, 8);
    m.swatch(kHeadlight);
    m.box({-0.6f, 0.65f, 2.1f}, {0.3f, 0.12f, 0.02f});
    m.box({0.6f, 0.65f, 2.1f}, {0.3f, 0.12f, 0.02f});
    return m.finish();
}

ModelAsset bin() {
    MeshBuilder m("bin");
    m.part("body", {});
    m.swatch(kBinGreen);
    m.block({{0, 0.45f, 0}, {0.5f, 0.9f, 0.5f}, 1.15f, 1.15f});
    m.swatch(kMetal);
    m.block({{0, 0.95f, 0}, {0.6f, 0.1f, 0.6f}, 0.8f, 0.8f});
    return m.finish();
}

// ---- effects and markers (about 1 unit; the effect scales them) ------------

ModelAsset fxShard() {
    MeshBuilder m("fx_shard");
    m.part("body", {});
    m.swatch(kBlood);
    m.block({{0, 0, 0}, {0.1f, 0.12f, 0.06f}, 0, 0, {0.02f, 0.02f, 0}});
    m.block({{0, -0.1f, 0}, {0.1f, 0.08f, 0.06f}, 0, 0, {0, -0.1f, 0}, Quat::euler(0, 0, 180)});
    return m.finish();
}

ModelAsset fxRing() {  // radius 1 on the ground
    MeshBuilder m("fx_ring");
    m.part("body", {});
    m.swatch(kSpark);
    m.ring({0, 0.02f, 0}, 0.85f, 1.0f, 0.04f, 20);
    return m.finish();
}

ModelAsset fxFlash() {  // a white gem about a unit's chest, drawn fading
    MeshBuilder m("fx_flash");
    m.part("body", {});
    m.swatch(Swatch::kPaint);
    m.block({{0, 0, 0}, {0.5f, 0.5f, 0.5f}, 0, 0, {}, Quat::euler(45, 45, 0)});
    return m.finish();
}

ModelAsset fxCoin() {  // stands on edge facing +Z, to spin about Y
    MeshBuilder m("fx_coin");
    m.part("body", {});
    m.swatch(kGold);
    m.prism({0, 0, -0.02f}, {0, 0, 0.02f}, 0.15f, 0.15f, 12);
    return m.finish();
}

ModelAsset fxCross() {
    MeshBuilder m("fx_cross");
    m.part("body", {});
    m.swatch(kHealGreen);
    m.box({0, 0, 0}, {0.3f, 0.1f, 0.06f});
    m.box({0, 0.1f, 0}, {0.1f, 0.1f, 0.06f});
    m.box({0, -0.1f, 0}, {0.1f, 0.1f, 0.06f});
    return m.finish();
}

ModelAsset fxSpark() {  // a long diamond along Z (the direction it flies)
    MeshBuilder m("fx_spark");
    m.part("body", {});
    m.swatch(kSpark);
    m.block({{0, 0, 0.1f}, {0.05f, 0.2f, 0.05f}, 0, 0, {}, Quat::euler(90, 0, 0)});
    m.block({{0, 0, -0.05f}, {0.05f, 0.1f, 0.05f}, 0, 0, {}, Quat::euler(-90, 0, 0)});
    return m.finish();
}

ModelAsset markerArrow() {  // flat on the ground, pointing +Z
    MeshBuilder m("marker_arrow");
    m.part("body", {});
    m.swatch(kArrow);
    m.box({0, 0.03f, -0.15f}, {0.25f, 0.04f, 0.6f});
    // The head: a block stood on its face toward +Z whose front edge narrows to a point.
    m.block({{0, 0.03f, 0.35f}, {0.7f, 0.4f, 0.04f}, 0.0f, 1, {}, Quat::euler(90, 0, 0)});
    return m.finish();
}

ModelAsset markerRing() {  // under the player's leader: a wide bright band on the ground
    MeshBuilder m("marker_ring");
    m.part("body", {});
    m.swatch(Swatch::kPaint);
    m.ring({0, 0.2f, 0}, 1.25f, 1.6f, 0.05f, 32);  // above a kerb beside it
    return m.finish();
}

ModelAsset markerDowned() {  // floats over a downed zombie: a down-pointing gem
    MeshBuilder m("marker_downed");
    m.part("body", {});
    m.swatch(kMarker);
    m.block({{0, 0.15f, 0}, {0.3f, 0.3f, 0.3f}, 0, 0, {}, Quat::euler(180, 45, 0)});
    m.block({{0, 0.35f, 0}, {0.3f, 0.1f, 0.3f}, 0.5f, 0.5f, {}, Quat::euler(0, 45, 0)});
    return m.finish();
}

ModelAsset bullet() {  // along Z
    MeshBuilder m("bullet");
    m.part("body", {});
    m.swatch(kBrass);
    m.prism({0, 0, -0.08f}, {0, 0, 0.05f}, 0.025f, 0.025f, 6);
    m.prism({0, 0, 0.05f}, {0, 0, 0.09f}, 0.025f, 0.005f, 6);
    return m.finish();
}

ModelAsset plane() {  // 1 x 1 at y = 0 facing up, uv over the whole texture (ground, grass)
    MeshBuilder m("plane");
    m.part("body", {});
    m.planar({0, 0}, {1, 1});
    Vec3 c[4] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
    float u[4] = {0, 0, 0, 0};
    m.face(c, u, 4, {0, -1, 0});
    return m.finish();
}

void write(const std::filesystem::path& dir, const ModelAsset& model) {
    auto path = dir / (model.name + ".json");
    std::ofstream out(path, std::ios::binary);
    out << engine::render::modelToJson(model).dump() << "\n";
    out.close();  // the last buffer's write fails only here
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int writeModels(const std::filesystem::path& root) {
    auto dir = root / "models";
    std::filesystem::create_directories(dir);
    std::vector<ModelAsset> models = {
        zombie0(), zombie1(), zombie2(), zombie3(), zombie4(),
        civilian(0), civilian(1), civilian(2), civilian(3),
        buildingA(), buildingB(), buildingC(), buildingD(),
        tile("road", kAsphalt0, kAsphalt1, 0.02f), crossing(), kerb(), sidewalk(), fence(), lowWall(),
        tree(), bench(), lamp(), car(), bin(),
        fxShard(), fxRing(), fxFlash(), fxCoin(), fxCross(), fxSpark(), markerArrow(), markerRing(), markerDowned(), bullet(), plane(),
    };
    for (const auto& m : models) write(dir, m);
    return static_cast<int>(models.size());
}

}  // namespace assetgen
