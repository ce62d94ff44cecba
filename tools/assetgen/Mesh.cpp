/*
 * Turns simple solids into flat-shaded triangles for one model at a time. A part is opened first,
 * a texture mode is set, and block, prism and ring then cut their shapes into convex polygons that
 * all end in face, which appends vertices and indices to the open part. The texture mode is
 * sticky: it holds until another is set, even across parts. Character texturing takes two passes,
 * because v depends on the height of the whole part and is settled when the part closes.
 */
#include "Mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "AssetGen.h"

namespace assetgen {

using engine::render::ModelAsset;
using engine::render::Vertex;

void MeshBuilder::part(const std::string& name, Vec3 pivot) {
    // Closing comes first: it needs the old part's vertices and flags, and push_back may move the
    // parts and leave current_ dangling.
    closePart();
    model_.parts.push_back({name, pivot, {}, {}});
    current_ = &model_.parts.back();
    characterUv_.clear();
}

// Aims at the middle of a cell in an 8 by 8 grid, so filtering does not pull in a neighbour.
// Swatch 10 is column 2, row 1, giving u = 2.5 / 8 = 0.3125 and v = 1.5 / 8 = 0.1875.
void MeshBuilder::swatch(int s) {
    fixedUv({(static_cast<float>(s % 8) + 0.5f) / 8.0f, (static_cast<float>(s / 8) + 0.5f) / 8.0f});
}

void MeshBuilder::block(const Block& b) {
    Vec3 corners[8];
    float fx[8];
    // The bits of i pick the corner: 1 for +x, 2 for +z, 4 for the top. Corner 5 is thus +x, -z,
    // top. kFaces relies on this numbering and lists each quad in order round its edge.
    for (int i = 0; i < 8; ++i) {
        float sx = (i & 1) ? 0.5f : -0.5f, sz = (i & 2) ? 0.5f : -0.5f;
        bool top = i & 4;
        Vec3 local = top ? Vec3{sx * b.size.x * b.topX, b.size.y * 0.5f, sz * b.size.z * b.topZ} + b.topShift
                         : Vec3{sx * b.size.x, -b.size.y * 0.5f, sz * b.size.z};
        corners[i] = b.center + b.rot * local;
        fx[i] = (i & 1) ? 1.0f : 0.0f;
    }
    // Halfway between the bottom centre and the shifted top centre, so it stays within a slanted
    // block too.
    Vec3 inside = b.center + b.rot * (b.topShift * 0.5f);
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 2, 6, 4},
                                         {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}};
    for (const auto& f : kFaces) {
        Vec3 c[4] = {corners[f[0]], corners[f[1]], corners[f[2]], corners[f[3]]};
        float u[4] = {fx[f[0]], fx[f[1]], fx[f[2]], fx[f[3]]};
        face(c, u, 4, inside);
    }
}

void MeshBuilder::prism(Vec3 a, Vec3 b, float radiusA, float radiusB, int sides, float turn) {
    Vec3 axis = (b - a).normalized();
    // The cross product with up shrinks to nothing for a nearly vertical axis, so such an axis
    // uses right instead.
    Vec3 helper = std::abs(axis.y) < 0.9f ? Vec3::up() : Vec3::right();
    Vec3 e1 = cross(helper, axis).normalized();
    Vec3 e2 = cross(axis, e1);
    std::vector<Vec3> ringA(sides), ringB(sides);
    std::vector<float> fx(sides);
    for (int i = 0; i < sides; ++i) {
        float ang = turn + 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sides);
        Vec3 d = e1 * std::cos(ang) + e2 * std::sin(ang);
        ringA[i] = a + d * radiusA;
        ringB[i] = b + d * radiusB;
        // Runs from 1 at angle 0 to 0 at the opposite side and back, so the texture is mirrored
        // round the prism without a seam.
        fx[i] = 0.5f + 0.5f * std::cos(ang);
    }
    Vec3 inside = (a + b) * 0.5f;
    for (int i = 0; i < sides; ++i) {
        int j = (i + 1) % sides;
        Vec3 c[4] = {ringA[i], ringA[j], ringB[j], ringB[i]};
        float u[4] = {fx[i], fx[j], fx[j], fx[i]};
        face(c, u, 4, inside);
    }
    // The caps go to face as single polygons, which holds 32 corners at most, so sides must not
    // exceed 32. A zero radius makes its cap vanish and the side quads triangles.
    face(ringA.data(), fx.data(), sides, inside);
    face(ringB.data(), fx.data(), sides, inside);
}

void MeshBuilder::ring(Vec3 center, float inner, float outer, float thickness, int sides) {
    float h = thickness * 0.5f;
    for (int i = 0; i < sides; ++i) {
        float a0 = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sides);
        float a1 = 2 * std::numbers::pi_v<float> * static_cast<float>(i + 1) / static_cast<float>(sides);
        Vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
        // Each segment is a small closed block, so every face can find its inside.
        Vec3 p[8] = {center + d0 * inner - Vec3{0, h, 0}, center + d1 * inner - Vec3{0, h, 0},
                     center + d1 * outer - Vec3{0, h, 0}, center + d0 * outer - Vec3{0, h, 0},
                     center + d0 * inner + Vec3{0, h, 0}, center + d1 * inner + Vec3{0, h, 0},
                     center + d1 * outer + Vec3{0, h, 0}, center + d0 * outer + Vec3{0, h, 0}};
        // This point must lie nearer the centre than the outer chord, or the outer wall turns
        // inward: (inner + outer) / 2 < outer * cos(pi / sides). For 0.85, 1.0 and 20 sides that
        // is 0.925 < 0.988.
        Vec3 inside = center + (d0 + d1).normalized() * ((inner + outer) * 0.5f);
        // Bottom, top, inner wall and outer wall. The two ends are left out because neighbouring
        // segments meet there.
        static constexpr int kFaces[4][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}};
        float u[4] = {0, 1, 1, 0};
        for (const auto& f : kFaces) {
            Vec3 c[4] = {p[f[0]], p[f[1]], p[f[2]], p[f[3]]};
            face(c, u, 4, inside);
        }
    }
}

// Needs an open part, and corners in order round a convex outline; either direction will do.
void MeshBuilder::face(const Vec3* corners, const float* fx, int n, Vec3 inside) {
    // Drop repeated corners (pyramids and wedges are collapsed blocks).
    Vec3 pts[32];
    float us[32];
    int m = 0;
    for (int i = 0; i < n && m < 32; ++i) {
        if (m > 0 && distanceSquared(pts[m - 1], corners[i]) < 1e-10f) continue;
        pts[m] = corners[i];
        us[m] = fx[i];
        ++m;
    }
    while (m > 1 && distanceSquared(pts[m - 1], pts[0]) < 1e-10f) --m;
    if (m < 3) return;

    Vec3 normal{}, centroid{};
    for (int i = 0; i < m; ++i) {
        // The cross products add up to twice the polygon's area along its normal, wherever the
        // origin is, so one collinear corner does no harm as it would with a normal taken from
        // three points.
        normal += cross(pts[i], pts[(i + 1) % m]);
        centroid += pts[i];
    }
    centroid = centroid / static_cast<float>(m);
    if (normal.lengthSquared() < 1e-12f) return;
    normal = normal.normalized();
    if (dot(normal, centroid - inside) < 0) {
        std::reverse(pts, pts + m);
        // The u factors turn round with the points to stay paired with them.
        std::reverse(us, us + m);
        normal = -normal;
    }

    // For facades: the horizontal direction across the face.
    Vec3 across = cross(Vec3::up(), normal).normalized();
    float tMin = 1e9f, tMax = -1e9f;
    for (int i = 0; i < m; ++i) {
        tMin = std::min(tMin, dot(pts[i], across));
        tMax = std::max(tMax, dot(pts[i], across));
    }

    auto base = static_cast<std::uint32_t>(current_->vertices.size());
    for (int i = 0; i < m; ++i) {
        Vec2 uv = fixed_;
        bool character = false;
        switch (uv_) {
            case Uv::Fixed: break;
            case Uv::Character:
                // Keeps to the middle 70% of the column, from 0.15 to 0.85 of its width. The raw
                // height stands in for v until closePart rescales it.
                uv = {(static_cast<float>(column_) + 0.15f + 0.7f * us[i]) / static_cast<float>(kColumns), pts[i].y};
                character = true;
                break;
            case Uv::Planar: {
                // Expects x and z within -0.5 to 0.5; points beyond that take the colour at the
                // rectangle's edge.
                float u = std::clamp(pts[i].x + 0.5f, 0.0f, 1.0f), v = std::clamp(0.5f - pts[i].z, 0.0f, 1.0f);
                uv = {rect0_.x + (rect1_.x - rect0_.x) * u, rect0_.y + (rect1_.y - rect0_.y) * v};
                break;
            }
            case Uv::Facade:
                if (std::abs(normal.y) > 0.5f || tMax - tMin < 1e-4f) {
                    uv = {0.5f, roofV_ * 0.5f};
                } else {
                    float u = (dot(pts[i], across) - tMin) / (tMax - tMin);
                    // With a wall from 0 to 2.4 and roofV_ = 0.03125, the top gets v = 0.03125,
                    // the middle 0.516 and the foot 1.
                    float v = std::clamp((wallTop_ - pts[i].y) / (wallTop_ - wallBottom_), 0.0f, 1.0f);
                    uv = {u, roofV_ + (1 - roofV_) * v};
                }
                break;
        }
        current_->vertices.push_back({pts[i], normal, uv});
        // One flag per vertex, pushed in step, since closePart uses the same index for both.
        characterUv_.push_back(character);
    }
    for (int i = 1; i + 1 < m; ++i) {
        current_->indices.push_back(base);
        current_->indices.push_back(base + static_cast<std::uint32_t>(i));
        current_->indices.push_back(base + static_cast<std::uint32_t>(i + 1));
    }
}

void MeshBuilder::closePart() {
    if (!current_) return;
    float lo = 1e9f, hi = -1e9f;
    for (size_t i = 0; i < current_->vertices.size(); ++i) {
        if (!characterUv_[i]) continue;
        lo = std::min(lo, current_->vertices[i].position.y);
        hi = std::max(hi, current_->vertices[i].position.y);
    }
    // The minimum avoids a division by zero in a flat part. With no character vertices lo and hi
    // keep their start values, but the loop below then skips everything.
    float span = std::max(hi - lo, 1e-4f);
    for (size_t i = 0; i < current_->vertices.size(); ++i) {
        if (!characterUv_[i]) continue;
        Vertex& v = current_->vertices[i];
        // The highest vertex gets 0.02 and the lowest 0.98, leaving a margin at both ends of the
        // texture.
        v.uv.y = 0.02f + 0.96f * (hi - v.position.y) / span;
    }
    current_ = nullptr;
}

// Must be the last call on a builder, since the model is moved out. The radius is measured from
// the model's origin, not from the part pivots.
ModelAsset MeshBuilder::finish() {
    closePart();
    float r = 0;
    for (const auto& p : model_.parts)
        for (const auto& v : p.vertices) r = std::max(r, v.position.length());
    model_.radius = r;
    return std::move(model_);
}

}  // namespace assetgen
