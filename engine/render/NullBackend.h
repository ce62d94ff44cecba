#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine::render {

// Draws nothing and counts everything: what tests and benchmarks render with.
class NullBackend final : public RenderBackend {
public:
    struct Draw {
        MeshId mesh;
        TextureId texture;
        std::size_t instances;
        Color firstTint;
    };

    ModelHandle uploadModel(const ModelAsset& model) override;
    TextureId uploadTexture(std::string_view name, const Image& image) override;
    void beginFrame(const FrameParams& frame) override;
    void drawInstanced(MeshId mesh, TextureId texture, const InstanceData* instances, std::size_t count) override;
    void drawShadowBlobs(const ShadowBlob* blobs, std::size_t count) override;
    void endFrame() override {}
    const RenderStats& stats() const override { return stats_; }

    // The current frame's draws in order, and its shadow blobs.
    const std::vector<Draw>& draws() const { return draws_; }
    std::size_t shadowBlobs() const { return blobs_; }
    const FrameParams& frame() const { return frame_; }
    // Uploads so far: meshes by id, textures by id.
    const std::vector<std::string>& textureNames() const { return textureNames_; }
    std::size_t meshCount() const { return meshTriangles_.size(); }

private:
    std::vector<std::uint32_t> meshTriangles_;
    std::vector<std::string> textureNames_;
    std::vector<Draw> draws_;
    std::size_t blobs_ = 0;
    FrameParams frame_;
    RenderStats stats_;
};

}  // namespace engine::render
