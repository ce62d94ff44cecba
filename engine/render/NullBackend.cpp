#include "engine/render/NullBackend.h"

namespace engine::render {

ModelHandle NullBackend::uploadModel(const ModelAsset& model) {
    ModelHandle h{static_cast<MeshId>(meshTriangles_.size()), static_cast<std::uint32_t>(model.parts.size())};
    for (const auto& p : model.parts) meshTriangles_.push_back(static_cast<std::uint32_t>(p.indices.size() / 3));
    return h;
}

TextureId NullBackend::uploadTexture(std::string_view name, const Image&) {
    textureNames_.emplace_back(name);
    return static_cast<TextureId>(textureNames_.size() - 1);
}

void NullBackend::beginFrame(const FrameParams& frame) {
    frame_ = frame;
    stats_ = {};
    draws_.clear();
    blobs_ = 0;
}

void NullBackend::drawInstanced(MeshId mesh, TextureId texture, const InstanceData* instances, std::size_t count) {
    if (count == 0) return;
    ++stats_.drawCalls;
    stats_.instances += count;
    stats_.triangles += static_cast<std::uint64_t>(mesh < meshTriangles_.size() ? meshTriangles_[mesh] : 0) * count;
    draws_.push_back({mesh, texture, count, instances[0].tint});
}

void NullBackend::drawShadowBlobs(const ShadowBlob*, std::size_t count) {
    if (count == 0) return;
    ++stats_.drawCalls;
    stats_.triangles += 2 * count;
    blobs_ += count;
}

}  // namespace engine::render
