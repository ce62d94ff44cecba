/*
 * Fades tagged objects that stand between the eye and a target. apply() takes the tag's object
 * list from the engine, pairs each object with its renderer, and turns the model's local box into
 * a world-aligned one for segmentHitsBox() to test against the line of sight. localBox() measures
 * a model's vertices once and keeps the result. Each call moves a renderer's fade by one step at
 * most, so a full fade needs repeated calls.
 */
#include "engine/render/OccluderFade.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderComponents.h"

namespace engine::render {

// Narrows t0..t1, the stretch of the segment inside the slabs seen so far, and misses once it is
// empty. Going from x = 0 to 10 past a box at 4..6 leaves 0.4..0.6; a y slab giving 0.7..0.9 then
// makes t0 exceed t1.
bool segmentHitsBox(Vec3 a, Vec3 b, Vec3 lo, Vec3 hi) {
    float t0 = 0, t1 = 1;
    const float from[3] = {a.x, a.y, a.z}, d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        // Almost parallel to these faces, so dividing is no use: the axis either rules out a hit
        // or sets no limit.
        if (std::fabs(d[i]) < 1e-8f) {
            if (from[i] < l[i] || from[i] > h[i]) return false;
            continue;
        }
        float u = (l[i] - from[i]) / d[i], v = (h[i] - from[i]) / d[i];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1) return false;
    }
    return true;
}

// Boxes are keyed by the entry's address and not measured again, so an entry must keep both its
// address and its vertices.
const OccluderFade::Box& OccluderFade::localBox(const ModelEntry& entry) {
    auto [it, added] = boxes_.try_emplace(&entry);
    if (added) {
        constexpr float inf = std::numeric_limits<float>::max();
        Box b{{inf, inf, inf}, {-inf, -inf, -inf}};
        if (entry.asset)
            for (const auto& part : entry.asset->parts)
                for (const auto& v : part.vertices) {
                    b.lo = {std::min(b.lo.x, v.position.x), std::min(b.lo.y, v.position.y), std::min(b.lo.z, v.position.z)};
                    b.hi = {std::max(b.hi.x, v.position.x), std::max(b.hi.y, v.position.y), std::max(b.hi.z, v.position.z)};
                }
        // With no vertices lo is still above hi; a unit box standing on the origin takes its
        // place.
        if (b.lo.x > b.hi.x) b = {{-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}};
        it->second = b;
    }
    return it->second;
}

void OccluderFade::apply(Engine& engine, Vec3 eye, RenderAssets& assets) {
    const TagList* list = engine.tagList(tag);
    if (!list) return;
    // Without a target the loop below still runs, with nothing blocking, so faded renderers ease
    // back to 1.
    const bool aimed = target && isActiveAndEnabled();
    const Vec3 end = aimed ? target->position() + Vec3{0, lift, 0} : Vec3{};
    RenderRegistry& registry = engine.service<RenderRegistry>();
    // Each occluder's renderer, found again only when the list changed: components stay
    // with their object for its life, and the list's version moves when one comes or goes.
    if (list != list_ || list->version != listVersion_) {
        occluders_.clear();
        for (GameObject* o : list->objects) occluders_.push_back({o, o->getComponent<MeshRenderer>()});
        list_ = list;
        listVersion_ = list->version;
    }
    for (auto& [o, found] : occluders_) {
        if (!found) found = o->getComponent<MeshRenderer>();  // one may be added later
        MeshRenderer* r = found;
        if (!r) continue;
        bool blocks = false;
        if (aimed) {
            const ModelEntry* entry = registry.model(*r, assets);
            if (entry) {
                const Box& lb = localBox(*entry);
                const Mat4 w = o->worldMatrix();
                constexpr float inf = std::numeric_limits<float>::max();
                Vec3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
                for (int c = 0; c < 8; ++c) {
                    // The bits of c pick the corner: 5 takes high x, low y, high z. All eight are
                    // needed, since after a rotation any of them may be the outermost.
                    Vec3 p{c & 1 ? lb.hi.x : lb.lo.x, c & 2 ? lb.hi.y : lb.lo.y, c & 4 ? lb.hi.z : lb.lo.z};
                    p = w.transformPoint(p);
                    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
                }
                const Vec3 m{margin, margin, margin};
                blocks = segmentHitsBox(eye, end, lo - m, hi + m);
            }
        }
        // Eased per drawn frame: a building that comes in the way fades within a few frames.
        const float goal = blocks ? alpha : 1.0f;
        // From 1 to 0.3 the steps are 0.85, 0.7, 0.55, 0.4, 0.3: five calls.
        r->fade += std::clamp(goal - r->fade, -0.15f, 0.15f);
        if (std::fabs(r->fade - goal) < 0.01f) r->fade = goal;
    }
}

}  // namespace engine::render
