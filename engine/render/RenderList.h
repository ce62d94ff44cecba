#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderAssets.h"
#include "engine/render/RenderBackend.h"

namespace engine::render {

class MeshRenderer;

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

// One frame's draw work: instances grouped by (model part, texture), so that a
// draw call covers every unit of the same look. The buffers are kept from frame
// to frame; once every look has been seen, building allocates nothing.
class RenderList {
public:
    struct Batch {
        MeshId mesh;
        TextureId texture;
        std::vector<InstanceData> instances;
    };

    void build(const std::vector<MeshRenderer*>& renderers, RenderAssets& assets, const ViewPoint& view,
               const RenderSettings& settings);
    void submit(RenderBackend& backend) const;

    // Batches of the last build, with their order kept across frames; some may be empty.
    const std::vector<Batch>& batches() const { return batches_; }
    // Instances whose tint is not opaque, drawn after everything else.
    const std::vector<Batch>& translucentBatches() const { return translucent_.batches; }
    const std::vector<ShadowBlob>& shadows() const { return shadows_; }
    int unitsDrawn() const { return drawn_; }
    int unitsCulled() const { return culled_; }

private:
    Batch& batchFor(MeshId mesh, TextureId texture);

    std::vector<Batch> batches_;
    std::unordered_map<std::uint64_t, std::uint32_t> index_;
    struct {
        std::vector<Batch> batches;
        std::unordered_map<std::uint64_t, std::uint32_t> index;
    } translucent_;
    Batch& translucentFor(MeshId mesh, TextureId texture);
    std::vector<ShadowBlob> shadows_;
    std::vector<Mat4> poses_;  // the current unit's parts
    int drawn_ = 0, culled_ = 0;
};

}  // namespace engine::render
