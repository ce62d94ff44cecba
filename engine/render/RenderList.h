#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderAssets.h"
#include "engine/render/RenderBackend.h"

namespace engine::render {

class MeshRenderer;
class RenderRegistry;

struct RenderSettings {
    // Units farther than this from the camera (past their own size) are not drawn.
    float cullDistance = 150;
    bool shadows = true;
};

// Where the list is seen from.
struct ViewPoint {
    Vec3 eye;
    Mat4 viewProjection;
};

// One frame's draw work: instances grouped by (model, texture array), so that a
// draw call covers every unit of a model whatever its look (its texture is a layer
// picked per instance, its tint a per-instance colour) and whatever its pose (one
// set of part matrices per unit in the frame's pose list). The buffers are kept
// from frame to frame; once every model has been seen, building allocates nothing.
class RenderList {
public:
    struct Batch {
        MeshId mesh;
        std::uint32_t textureArray;
        std::vector<InstanceData> instances;
    };

    void build(RenderRegistry& registry, RenderAssets& assets, const ViewPoint& view,
               const RenderSettings& settings);
    void submit(RenderBackend& backend) const;

    // Batches of the last build, with their order kept across frames; some may be empty.
    const std::vector<Batch>& batches() const { return opaque_.batches; }
    // Instances whose tint is not opaque, drawn after everything else.
    const std::vector<Batch>& translucentBatches() const { return translucent_.batches; }
    const std::vector<ShadowBlob>& shadows() const { return shadows_; }
    // The part pose matrices the instances index (InstanceData::pose).
    const std::vector<Mat4>& poses() const { return poses_; }
    // Where the GPU puts a part of an instance: its world matrix times the part's pose.
    Mat4 partMatrix(const InstanceData& instance, std::uint32_t part) const;
    int unitsDrawn() const { return drawn_; }
    int unitsCulled() const { return culled_; }

private:
    // Batches by (mesh, texture array), in the order first met.
    struct BatchSet {
        std::vector<Batch> batches;
        std::unordered_map<std::uint64_t, std::uint32_t> index;
        Batch& get(MeshId mesh, std::uint32_t textureArray);
    };
    BatchSet opaque_, translucent_;
    std::vector<ShadowBlob> shadows_;
    std::vector<Mat4> poses_;
    std::vector<std::uint32_t> visible_;  // registry slots that passed culling
    std::vector<Mat4> scratch_;           // a pose that is not kept
    Mat4& scratch(std::size_t parts);
    int drawn_ = 0, culled_ = 0;
    std::uint64_t build_ = 0;  // this build's number, for the poses it placed
};

}  // namespace engine::render
