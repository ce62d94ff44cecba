#include "engine/render/RenderList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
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

float largest(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// Where an object's origin is in the world, and a scale no smaller than any axis of its
// world transform: enough to cull by, from the object's and its parent's first cache
// line, without building the world matrix of every unit that is not drawn.
void placement(const GameObject& o, Vec3& center, float& scale) {
    const GameObject* p = o.parent();
    if (!p) {
        center = o.localPosition();
        scale = largest(o.localScale());
    } else if (!p->parent()) {
        const Vec3 s = p->localScale(), at = o.localPosition();
        center = p->localPosition() + p->localRotation() * Vec3{s.x * at.x, s.y * at.y, s.z * at.z};
        scale = largest(s) * largest(o.localScale());
    } else {
        const Mat4 world = o.worldMatrix();
        center = world.translation();
        scale = std::max({columnLength(world, 0), columnLength(world, 1), columnLength(world, 2)});
    }
}

// The world matrix from the packed copies, by the same products GameObject::worldMatrix
// makes; false when an ancestor keeps no copy.
bool worldFromCopies(const std::vector<Placement>& placements, const Placement& at, Mat4& world) {
    const Mat4 local = Mat4::trs(at.position, at.rotation, at.scale);
    if (at.parent == 0) {
        world = local;
        return true;
    }
    if (at.parent == Placement::kUntracked || !worldFromCopies(placements, placements[at.parent - 1], world))
        return false;
    world = world * local;
    return true;
}

// The same as above from the packed copies; the object itself is read only when an
// ancestor keeps no copy. Below a grandparent the matrices cost more than the reads, so
// the slot keeps the answer with the versions of the three copies it came from.
void placement(const std::vector<Placement>& placements, const Placement& at, RenderSlot& slot, Vec3& center,
               float& scale) {
    const GameObject& o = *slot.object;
    if (at.parent == 0) {
        center = at.position;
        scale = largest(at.scale);
        return;
    }
    if (at.parent == Placement::kUntracked) return placement(o, center, scale);
    const Placement& p = placements[at.parent - 1];
    if (p.parent == 0) {
        const Vec3 s = p.scale;
        center = p.position + p.rotation * Vec3{s.x * at.position.x, s.y * at.position.y, s.z * at.position.z};
        scale = largest(s) * largest(at.scale);
        return;
    }
    const bool cached = p.parent != Placement::kUntracked && placements[p.parent - 1].parent == 0;
    if (cached) {
        const Placement& g = placements[p.parent - 1];
        // A copy's version moves on with every change of it, its parent included, and a
        // parent outlives its children: the same three versions mean the same answer.
        if (slot.deepVersions[0] == at.version && slot.deepVersions[1] == p.version &&
            slot.deepVersions[2] == g.version) {
            center = slot.deepCenter;
            scale = slot.deepScale;
            return;
        }
    }
    Mat4 world;
    if (!worldFromCopies(placements, at, world)) return placement(o, center, scale);
    center = world.translation();
    scale = std::max({columnLength(world, 0), columnLength(world, 1), columnLength(world, 2)});
    if (cached) {
        slot.deepVersions[0] = at.version;
        slot.deepVersions[1] = p.version;
        slot.deepVersions[2] = placements[p.parent - 1].version;
        slot.deepCenter = center;
        slot.deepScale = scale;
    }
}

// Poses swing limbs past the resting outline; a margin keeps them from popping at the edges.
constexpr float kPoseMargin = 1.25f;

// Renderers and objects lie scattered over the heap: asking for those of the units some
// places ahead in view lets the memory fetch many at once instead of the loop waiting on
// each load in turn.
constexpr std::size_t kAhead = 8;

// Every cache line of the bytes, the last one included when they do not start on a line.
void prefetch(const void* p, std::size_t bytes) {
    const char* c = static_cast<const char*>(p);
    for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(c + at);
    __builtin_prefetch(c + bytes - 1);
}

}  // namespace

RenderList::Batch& RenderList::BatchSet::get(MeshId mesh, std::uint32_t textureArray) {
    std::uint64_t key = (static_cast<std::uint64_t>(mesh) << 32) | textureArray;
    auto [it, added] = index.try_emplace(key, static_cast<std::uint32_t>(batches.size()));
    if (added) batches.push_back({mesh, textureArray, {}});
    return batches[it->second];
}

Mat4& RenderList::scratch(std::size_t parts) {
    if (scratch_.size() < parts) scratch_.resize(parts);
    return scratch_[0];
}

Mat4 RenderList::partMatrix(const InstanceData& instance, std::uint32_t part) const {
    if (instance.pose < 0) return instance.model;
    const std::size_t at = static_cast<std::size_t>(instance.pose) + part;
    return at < poses_.size() ? instance.model * poses_[at] : instance.model;
}

void RenderList::build(RenderRegistry& registry, RenderAssets& assets, const ViewPoint& view,
                       const RenderSettings& settings) {
    std::vector<RenderSlot>& slots = registry.slots();
    for (auto& b : opaque_.batches) b.instances.clear();
    for (auto& b : translucent_.batches) b.instances.clear();
    shadows_.clear();
    poses_.clear();
    visible_.clear();
    drawn_ = culled_ = 0;
    // Unique across every list: the pose caches are shared by all lists of the assets.
    static std::uint64_t builds = 0;
    build_ = ++builds;
    Plane planes[6];
    frustumPlanes(view.viewProjection, planes);
    const std::uint64_t frame = registry.engine().time().frameCount;
    const float blend = registry.engine().drawBlend();
    PoseFunction pose = poseFunction();
    const ModelPoser* poser = modelPoser();
    // Squared distances and all six planes at once: no square root, no branch per plane.
    auto inView = [&](Vec3 center, float radius) {
        const Vec3 d = center - view.eye;
        const float reach = settings.cullDistance + radius;
        bool visible = reach >= 0 && dot(d, d) <= reach * reach;
        for (int k = 0; k < 6; ++k) visible &= dot(planes[k].n, center) + planes[k].d >= -radius;
        return visible;
    };

    // Culling reads the slots and the objects' packed placements straight through; the
    // objects and renderers themselves only for what is in view.
    const std::vector<Placement>& placements = registry.placements();
    const std::size_t count = slots.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The copies lie in the order objects asked for them, not in the slots' order:
        // ask for each one a few slots ahead, and for its parent's once the copy is in.
        if (i + 2 * kAhead < count) prefetch(&placements[slots[i + 2 * kAhead].placement], sizeof(Placement));
        if (i + kAhead < count) {
            const std::uint32_t parent = placements[slots[i + kAhead].placement].parent;
            if (parent != 0 && parent != Placement::kUntracked) prefetch(&placements[parent - 1], sizeof(Placement));
        }
        RenderSlot& slot = slots[i];
        const Placement& at = placements[slot.placement];
        // The registry holds enabled renderers only; the object may be inactive.
        if (!at.active) continue;
        // Culled by the model it had when last drawn; its name is checked once it is in
        // view, so the thousands out of view cost no string compares.
        if (slot.modelBy != assets.serial() || !slot.model) {
            const std::string& name = slot.renderer->model.name;
            slot.model = name.empty() ? nullptr : assets.model(name);
            slot.modelBy = assets.serial();
        }
        const ModelEntry* entry = slot.model;
        if (!entry) continue;

        Vec3 center;
        float scale = 1;
        placement(placements, at, slot, center, scale);
        // A renderer with pieces is culled whole by a sphere around all of them here,
        // and piece by piece below.
        if (!inView(center, entry->radius * scale * kPoseMargin + slot.piecesReach)) {
            culled_ += std::max<int>(static_cast<int>(slot.pieces), 1);
            continue;
        }
        visible_.push_back(static_cast<std::uint32_t>(i));
    }

    // The few in view: now the renderers themselves.
    for (std::size_t j = 0; j < visible_.size(); ++j) {
        if (j + kAhead < visible_.size()) {
            const RenderSlot& next = slots[visible_[j + kAhead]];
            prefetch(next.renderer, sizeof(MeshRenderer));
        }
        RenderSlot& slot = slots[visible_[j]];
        const ModelEntry* entry = slot.model;
        MeshRenderer* r = slot.renderer;
        if (entry->name != r->model.name) {
            slot.model = entry = r->model.name.empty() ? nullptr : assets.model(r->model.name);
            if (!entry) {
                culled_ += std::max<int>(static_cast<int>(slot.pieces), 1);
                continue;
            }
        }
        // From the copies as well (the same products as the object's own world matrix),
        // so that the objects are read only when an ancestor keeps no copy.
        const Placement& copy = placements[slot.placement];
        Mat4 world;
        if (!worldFromCopies(placements, copy, world)) world = slot.object->worldMatrix();
        const float sx = columnLength(world, 0), sz = columnLength(world, 2);
        // Only a drawn renderer needs its texture.
        if (r->textureBy_ != assets.serial() || r->resolvedTexture_ != r->texture.name) {
            r->textureLayer_ = assets.layer(assets.texture(r->texture.name));
            r->resolvedTexture_ = r->texture.name;
            r->textureBy_ = assets.serial();
        }

        const TextureLayer look = entry->placeholder ? assets.placeholderLayer() : r->textureLayer_;
        Color tint = entry->placeholder ? Color::white() : r->color;
        tint.a *= r->fade;
        const bool seeThrough = tint.a < 0.999f;
        InstanceData instance{world, tint, look.layer, -1};
        const auto& parts = entry->asset->parts;
        ClipId clip = 0;
        float clipPhase = r->phase;
        if (r->feed_) {
            clip = r->feed_->clip;
            clipPhase = r->feed_->phase;
        } else {
            clip = r->animated_ ? r->clipId_ : r->clip.empty() ? ClipId{0} : clipId(r->clip);
        }
        if (clip != 0) {
            if (slot.poseFrame != frame) {
                // Seen in the frame before too, in the same clip: there is a step to blend.
                slot.poseBlends = slot.poseFrame + 1 == frame && slot.poseClip == clip;
                slot.phaseBefore = slot.phaseLast;
                slot.phaseLast = clipPhase;
                slot.poseClip = clip;
                slot.poseFrame = frame;
            }
            if (slot.poseBlends) {
                float d = clipPhase - slot.phaseBefore;
                if (d < -0.5f) d += 1;  // a looping clip came round
                if (d >= 0 && d <= 0.5f) {
                    clipPhase = slot.phaseBefore + d * blend;
                    if (clipPhase >= 1) clipPhase -= 1;
                }
            }
            // One body pose for the unit, which the GPU applies to each part; kept by
            // clip and rounded phase for the next unit of the model at that point.
            const void* source = poser ? static_cast<const void*>(poser) : reinterpret_cast<const void*>(pose);
            PoseCache& cache = entry->poses;
            if (cache.source() != source) cache.reset(source);
            const int step = PoseCache::step(clipPhase);
            const Mat4* kept = step >= 0 ? cache.find(clip, step) : nullptr;
            if (!kept) {
                Mat4* out = step >= 0 ? cache.add(clip, step, parts.size()) : &scratch(parts.size());
                const float phase = step >= 0 ? PoseCache::phaseOf(step) : clipPhase;
                if (poser) {
                    if (entry->rigPoser != poser) {
                        entry->rig = poser->bind(*entry->asset);
                        entry->rigPoser = poser;
                    }
                    poser->pose(clip, phase, entry->rig.get(), out);
                } else {
                    for (std::size_t p = 0; p < parts.size(); ++p)
                        out[p] = pose(clipName(clip), phase, parts[p].name, parts[p].pivot);
                }
                kept = out;
            }
            // A kept pose goes into the frame's list once, for every unit at that point.
            std::int32_t unused = -1;
            std::int32_t& at = step >= 0 ? cache.placed(clip, step, build_) : unused;
            if (at < 0) {
                at = static_cast<std::int32_t>(poses_.size());
                poses_.insert(poses_.end(), kept, kept + parts.size());
            }
            instance.pose = at;
        }
        Batch& b = (seeThrough ? translucent_ : opaque_).get(entry->handle.mesh, look.array);
        const float footprint = entry->footprint * std::max(sx, sz) * 1.1f;
        const bool shadow = settings.shadows && r->castShadow;
        if (r->pieces_.empty()) {
            ++drawn_;
            b.instances.push_back(instance);
            if (shadow) shadows_.push_back({{world.m[12], world.m[13] + 0.03f, world.m[14]}, footprint});
            continue;
        }
        // Each piece culled by its own sphere, as if it were an object of its own.
        Vec3 center;
        float scale = 1;
        placement(placements, copy, slot, center, scale);
        const float radius = entry->radius * scale * kPoseMargin;
        // Pieces move with the frames as objects do: drawn between the last two.
        const float t = static_cast<float>(static_cast<double>(frame) - static_cast<double>(r->piecesFrame_)) + blend;
        const bool blendPieces = t < 1 && r->piecesBefore_.size() == r->pieces_.size();
        for (std::size_t k = 0; k < r->pieces_.size(); ++k) {
            const Vec3 offset = blendPieces ? lerp(r->piecesBefore_[k], r->pieces_[k], t) : r->pieces_[k];
            if (!inView(center + offset, radius)) {
                ++culled_;
                continue;
            }
            ++drawn_;
            InstanceData piece = instance;
            piece.model.m[12] += offset.x;
            piece.model.m[13] += offset.y;
            piece.model.m[14] += offset.z;
            b.instances.push_back(piece);
            if (shadow) shadows_.push_back({{piece.model.m[12], piece.model.m[13] + 0.03f, piece.model.m[14]}, footprint});
        }
    }
}

void RenderList::submit(RenderBackend& backend) const {
    backend.setPoses(poses_.data(), poses_.size());
    for (const auto& b : opaque_.batches)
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
