#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec3.h"

namespace engine {
class Engine;
class GameObject;
struct TagList;
}  // namespace engine

namespace engine::render {

class RenderAssets;
class MeshRenderer;
struct ModelEntry;

// On the camera: every renderer on an object tagged `tag` whose bounds cross the
// line from the camera to the target is drawn at `alpha`, so a building never
// hides the target. The fade eases in and out over a few frames.
class OccluderFade : public Component {
public:
    // All read live, every drawn frame.
    Ref<GameObject> target;
    std::string tag = "Occluder";
    float alpha = 0.3f;  // 0-1 opacity a blocking renderer eases to
    float lift = 1;     // metres above the target's origin the line ends at
    float margin = 0.5f;  // metres the bounds grow by, so the edge of a wall counts

    static void describe(Fields& f) {
        f.field("target", &OccluderFade::target);
        f.field("tag", &OccluderFade::tag);
        f.field("alpha", &OccluderFade::alpha, {0, 1});
        f.field("lift", &OccluderFade::lift, {-100, 100});
        f.field("margin", &OccluderFade::margin, {0, 100});
    }

    // Sets `fade` on the tagged renderers for a view from `eye`; the renderer calls it each frame.
    void apply(Engine& engine, Vec3 eye, RenderAssets& assets);

private:
    struct Box {
        Vec3 lo, hi;
    };
    const Box& localBox(const ModelEntry& entry);
    std::unordered_map<const ModelEntry*, Box> boxes_;
    struct Occluder {
        GameObject* object;
        MeshRenderer* renderer;
    };
    std::vector<Occluder> occluders_;  // the tag's objects, as of listVersion_
    const TagList* list_ = nullptr;
    std::uint64_t listVersion_ = 0;
};

// Whether the segment a→b passes through the axis-aligned box [lo, hi].
bool segmentHitsBox(Vec3 a, Vec3 b, Vec3 lo, Vec3 hi);

}  // namespace engine::render
