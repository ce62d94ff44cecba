#include "engine/core/DrawnPoses.h"

#include <algorithm>

namespace engine {

namespace {
Quat nlerp(Quat a, Quat b, float t) {
    // The short way round: q and -q are the same turn.
    if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return q.normalized();
}
}  // namespace

void DrawnPoses::record(const std::vector<Placement>& placements, std::uint64_t frame) {
    if (kept_.size() < placements.size()) kept_.resize(placements.size());
    newest_ = (newest_ + 1) % kLongestStep;
    std::vector<std::uint32_t>& changed = changed_[newest_];
    changed.clear();
    changedFrame_[newest_] = frame;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const Placement& p = placements[i];
        Kept& k = kept_[i];
        if (k.fresh) {
            k.before = k.last = p;
            k.beforeFrame = k.lastFrame = frame;
            k.fresh = false;
        } else if (p.version != k.last.version) {
            k.before = k.last;
            k.beforeFrame = k.lastFrame;
            k.last = p;
            k.lastFrame = frame;
            changed.push_back(static_cast<std::uint32_t>(i));
        }
    }
}

void DrawnPoses::restart(std::uint32_t slot) {
    if (slot < kept_.size()) kept_[slot].fresh = true;
}

Placement DrawnPoses::blendedAt(const std::vector<Placement>& placements, std::uint32_t slot, std::uint64_t frame,
                                float blend) const {
    const Placement& now = placements[slot];
    if (slot >= kept_.size()) return now;
    const Kept& k = kept_[slot];
    if (k.fresh || now.version != k.last.version || k.lastFrame == k.beforeFrame || frame < k.lastFrame) return now;
    const Placement& b = k.before;
    if (b.active != now.active || b.parent != now.parent) return now;
    const Vec3 d = now.position - b.position;
    if (dot(d, d) > kJump * kJump) return now;
    // Drawn one step behind: a move of n frames is spread over the n frames after it.
    const float span = static_cast<float>(std::min(k.lastFrame - k.beforeFrame, kLongestStep));
    const float t = (static_cast<float>(frame - k.lastFrame) + blend) / span;
    if (t >= 1) return now;
    Placement out = now;
    out.position = lerp(b.position, now.position, t);
    out.rotation = nlerp(b.rotation, now.rotation, t);
    out.scale = lerp(b.scale, now.scale, t);
    return out;
}

const std::vector<Placement>& DrawnPoses::blended(const std::vector<Placement>& placements, std::uint64_t frame,
                                                  float blend) {
    blended_.assign(placements.begin(), placements.end());
    for (std::size_t age = 0; age < kLongestStep; ++age) {
        const std::size_t list = (newest_ + kLongestStep - age) % kLongestStep;
        for (const std::uint32_t slot : changed_[list]) {
            // Changed again in a later record: that record's list has it.
            if (slot >= placements.size() || kept_[slot].lastFrame != changedFrame_[list]) continue;
            blended_[slot] = blendedAt(placements, slot, frame, blend);
        }
    }
    return blended_;
}

bool DrawnPoses::pose(const std::vector<Placement>& placements, std::uint32_t slot, std::uint64_t frame,
                      float blend, Vec3& position, Quat& rotation) const {
    // As GameObject::position and rotation compose them, from the blended copies.
    const Placement at = blendedAt(placements, slot, frame, blend);
    Mat4 world = Mat4::trs(at.position, at.rotation, at.scale);
    Quat turn = at.rotation;
    for (std::uint32_t p = at.parent; p != 0;) {
        if (p == Placement::kUntracked) return false;
        const Placement up = blendedAt(placements, p - 1, frame, blend);
        world = Mat4::trs(up.position, up.rotation, up.scale) * world;
        turn = up.rotation * turn;
        p = up.parent;
    }
    position = world.translation();
    rotation = turn;
    return true;
}

}  // namespace engine
