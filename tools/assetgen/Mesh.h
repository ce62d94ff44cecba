#pragma once

#include <string>

#include "engine/math/Quat.h"
#include "engine/render/ModelAsset.h"

namespace assetgen {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

// A box whose top face may be scaled and shifted (taper, wedge, pyramid), turned by `rot` about its centre.
struct Block {
    Vec3 center;
    Vec3 size{1, 1, 1};
    float topX = 1, topZ = 1;  // top face size relative to the bottom
    Vec3 topShift{};
    Quat rot{};
};

// Builds flat-shaded low-poly models: every face has its own vertices so that
// normals stay sharp. Triangles wind so that cross(v1 - v0, v2 - v0) points out.
class MeshBuilder {
public:
    enum class Uv {
        Character,  // u by atlas column, v by height within the part
        Fixed,      // one point of the texture (a palette swatch)
        Planar,     // x, z mapped onto a rectangle of the texture (ground tiles)
        Facade,     // walls across u, height down v below the roof strip
    };

    explicit MeshBuilder(std::string name) { model_.name = std::move(name); }

    void part(const std::string& name, Vec3 pivot);
    void column(int c) { uv_ = Uv::Character; column_ = c; }
    void swatch(int s);
    void fixedUv(Vec2 uv) { uv_ = Uv::Fixed; fixed_ = uv; }
    void planar(Vec2 uv0, Vec2 uv1) { uv_ = Uv::Planar; rect0_ = uv0; rect1_ = uv1; }
    void facade(float wallBottom, float wallTop, float roofV) {
        uv_ = Uv::Facade;
        wallBottom_ = wallBottom;
        wallTop_ = wallTop;
        roofV_ = roofV;
    }

    void block(const Block& b);
    void box(Vec3 center, Vec3 size) { block({center, size}); }
    // An n-sided prism (or frustum) from a to b.
    void prism(Vec3 a, Vec3 b, float radiusA, float radiusB, int sides, float turn = 0);
    // A flat ring in the XZ plane (y = centre.y), `thickness` tall.
    void ring(Vec3 center, float inner, float outer, float thickness, int sides);
    // One convex polygon; its winding is fixed to face away from `inside`.
    void face(const Vec3* corners, const float* fx, int n, Vec3 inside);

    engine::render::ModelAsset finish();

private:
    void closePart();

    engine::render::ModelAsset model_;
    engine::render::ModelPart* current_ = nullptr;
    Uv uv_ = Uv::Fixed;
    int column_ = 0;
    Vec2 fixed_{0.5f, 0.5f}, rect0_{0, 0}, rect1_{1, 1};
    float wallBottom_ = 0, wallTop_ = 1, roofV_ = 0;
    std::vector<bool> characterUv_;  // per vertex of the current part: v still to map
};

}  // namespace assetgen
