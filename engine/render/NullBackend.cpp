/*
 * Keeps counts in place of drawing. Uploads add to tables that last as long as the backend, while
 * beginFrame resets the draws, blobs, poses and stats that the later calls build up, so a frame's
 * numbers stay readable until the next beginFrame.
 */
#include "engine/render/NullBackend.h"

namespace engine::render {

ModelHandle NullBackend::uploadModel(const ModelAsset& model) {
    // The id is the table's size before the push, which makes it the index of this model's
    // triangle count.
    ModelHandle h{static_cast<MeshId>(meshTriangles_.size()), static_cast<std::uint32_t>(model.parts.size())};
    std::uint32_t triangles = 0;
    for (const auto& p : model.parts) triangles += static_cast<std::uint32_t>(p.indices.size() / 3);
    meshTriangles_.push_back(triangles);
    return h;
}

TextureId NullBackend::uploadTexture(std::string_view name, const Image& image) {
    textureNames_.emplace_back(name);
    return textures_.add(image);
}

void NullBackend::beginFrame(const FrameParams& frame) {
    frame_ = frame;
    stats_ = {};
    draws_.clear();
    blobs_ = poses_ = 0;
}

void NullBackend::drawInstanced(MeshId mesh, std::uint32_t textureArray, const InstanceData* instances, std::size_t count) {
    if (count == 0) return;
    ++stats_.drawCalls;
    stats_.instances += count;
    // An id with no entry in the table adds no triangles but still counts as a draw call.
    stats_.triangles += static_cast<std::uint64_t>(mesh < meshTriangles_.size() ? meshTriangles_[mesh] : 0) * count;
    draws_.push_back({mesh, textureArray, count, instances[0].tint});
}

void NullBackend::drawShadowBlobs(const ShadowBlob*, std::size_t count) {
    if (count == 0) return;
    ++stats_.drawCalls;
    stats_.triangles += 2 * count;
    blobs_ += count;
}

}  // namespace engine::render
