#include "engine/render/RenderList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/PoseSource.h"
#include "engine/render/RenderComponents.h"

namespace engine::render {

namespace {
struct Plane {
    Vec3 n;
    float d;
};

// The six clip planes of a view-projection (Gribb and Hartmann), normalised so
// that a signed distance compares with a radius.
void frustumPlanes(const Mat4& m, Plane out[6]) {
    auto row = [&](int r) { return Vec4{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Vec4 p[6] = {{r3.x + r0.x, r3.y + r0.y, r3.z + r0.z, r3.w + r0.w}, {r3.x - r0.x, r3.y - r0.y, r3.z - r0.z, r3.w - r0.w},
                 {r3.x + r1.x, r3.y + r1.y, r3.z + r1.z, r3.w + r1.w}, {r3.x - r1.x, r3.y - r1.y, r3.z - r1.z, r3.w - r1.w},
                 {r3.x + r2.x, r3.y + r2.y, r3.z + r2.z, r3.w + r2.w}, {r3.x - r2.x, r3.y - r2.y, r3.z - r2.z, r3.w - r2.w}};
    for (int i = 0; i < 6; ++i) {
        Vec3 n{p[i].x, p[i].y, p[i].z};
        float len = n.length();
        if (len < 1e-12f) len = 1;
        out[i] = {n / len, p[i].w / len};
    }
}

float columnLength(const Mat4& m, int c) {
    return std::sqrt(m.m[c * 4] * m.m[c * 4] + m.m[c * 4 + 1] * m.m[c * 4 + 1] + m.m[c * 4 + 2] * m.m[c * 4 + 2]);
}

// Poses swing limbs past the resting outline; a margin keeps them from popping at the edges.
constexpr float kPoseMargin = 1.25f;
}  // namespace

RenderList::Batch& RenderList::batchFor(MeshId mesh, std::uint32_t textureArray) {
    std::uint64_t key = (static_cast<std::uint64_t>(mesh) << 32) | textureArray;
    auto [it, added] = index_.try_emplace(key, static_cast<std::uint32_t>(batches_.size()));
    if (added) batches_.push_back({mesh, textureArray, {}});
    return batches_[it->second];
}

RenderList::Batch& RenderList::translucentFor(MeshId mesh, std::uint32_t textureArray) {
    std::uint64_t key = (static_cast<std::uint64_t>(mesh) << 32) | textureArray;
    auto [it, added] = translucent_.index.try_emplace(key, static_cast<std::uint32_t>(translucent_.batches.size()));
    if (added) translucent_.batches.push_back({mesh, textureArray, {}});
    return translucent_.batches[it->second];
}

Mat4 RenderList::partMatrix(const InstanceData& instance, std::uint32_t part) const {
    if (instance.pose < 0) return instance.model;
    const std::size_t at = static_cast<std::size_t>(instance.pose) + part;
    return at < poses_.size() ? instance.model * poses_[at] : instance.model;
}

void RenderList::build(const std::vector<MeshRenderer*>& renderers, RenderAssets& assets, const ViewPoint& view,
                       const RenderSettings& settings) {
    for (auto& b : batches_) b.instances.clear();
    for (auto& b : translucent_.batches) b.instances.clear();
    shadows_.clear();
    poses_.clear();
    drawn_ = culled_ = 0;
    Plane planes[6];
    frustumPlanes(view.viewProjection, planes);
    PoseFunction pose = poseFunction();
    const ModelPoser* poser = modelPoser();

    for (MeshRenderer* r : renderers) {
        if (!r->isActiveAndEnabled()) continue;
        if (r->resolvedBy_ != assets.serial() || r->resolvedModel_ != r->model.name) {
            r->modelEntry_ = assets.model(r->model.name);
            r->resolvedModel_ = r->model.name;
        }
        if (r->resolvedBy_ != assets.serial() || r->resolvedTexture_ != r->texture.name) {
            r->textureLayer_ = assets.layer(assets.texture(r->texture.name));
            r->resolvedTexture_ = r->texture.name;
        }
        r->resolvedBy_ = assets.serial();
        const ModelEntry* entry = r->modelEntry_;
        if (!entry) continue;

        Mat4 world = r->gameObject().worldMatrix();
        float sx = columnLength(world, 0), sy = columnLength(world, 1), sz = columnLength(world, 2);
        float radius = entry->radius * std::max({sx, sy, sz}) * kPoseMargin;
        Vec3 center = world.translation();
        bool visible = distance(center, view.eye) - radius <= settings.cullDistance;
        for (int i = 0; visible && i < 6; ++i) visible = dot(planes[i].n, center) + planes[i].d >= -radius;
        if (!visible) {
            ++culled_;
            continue;
        }
        ++drawn_;

        const TextureLayer look = entry->placeholder ? assets.placeholderLayer() : r->textureLayer_;
        Color tint = entry->placeholder ? Color::white() : r->color;
        tint.a *= r->fade;
        const bool seeThrough = tint.a < 0.999f;
        InstanceData instance{world, tint, look.layer, -1};
        const auto& parts = entry->asset->parts;
        const bool posed = r->animated_ ? r->clipId_ != 0 : !r->clip.empty();
        if (posed) {
            // One body pose for the unit; the GPU applies it to each part.
            instance.pose = static_cast<std::int32_t>(poses_.size());
            poses_.resize(poses_.size() + parts.size());
            Mat4* out = poses_.data() + instance.pose;
            if (poser) {
                if (entry->rigPoser != poser) {
                    entry->rig = poser->bind(*entry->asset);
                    entry->rigPoser = poser;
                }
                poser->pose(r->animated_ ? r->clipId_ : clipId(r->clip), r->phase, entry->rig.get(), out);
            } else {
                for (std::size_t p = 0; p < parts.size(); ++p) out[p] = pose(r->clip, r->phase, parts[p].name, parts[p].pivot);
            }
        }
        Batch& b = seeThrough ? translucentFor(entry->handle.mesh, look.array) : batchFor(entry->handle.mesh, look.array);
        b.instances.push_back(instance);
        if (settings.shadows && r->castShadow)
            shadows_.push_back({{center.x, center.y + 0.03f, center.z}, entry->footprint * std::max(sx, sz) * 1.1f});
    }
}

void RenderList::submit(RenderBackend& backend) const {
    backend.setPoses(poses_.data(), poses_.size());
    for (const auto& b : batches_)
        if (!b.instances.empty()) backend.drawInstanced(b.mesh, b.textureArray, b.instances.data(), b.instances.size());
    if (!shadows_.empty()) backend.drawShadowBlobs(shadows_.data(), shadows_.size());
    bool any = false;
    for (const auto& b : translucent_.batches) any = any || !b.instances.empty();
    if (!any) return;
    backend.beginTranslucent();
    for (const auto& b : translucent_.batches)
        if (!b.instances.empty()) backend.drawInstanced(b.mesh, b.textureArray, b.instances.data(), b.instances.size());
    backend.endTranslucent();
}

}  // namespace engine::render
