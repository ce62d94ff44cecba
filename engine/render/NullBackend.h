#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"
#include "engine/render/TextureArrays.h"

namespace engine::render {

// Draws nothing and counts everything: what tests and benchmarks render with. It
// places textures in arrays as the GLES backend does, so its draw calls are the
// GPU's draw calls.
class NullBackend final : public RenderBackend {
public:
    struct Draw {
        MeshId mesh;
        std::uint32_t textureArray;
        std::size_t instances;
        Color firstTint;
    };

    ModelHandle uploadModel(const ModelAsset& model) override;
    TextureId uploadTexture(std::string_view name, const Image& image) override;
    Vec2 textureSize(TextureId texture) const override { return textures_.sizeOf(texture); }
    TextureLayer textureLayer(TextureId texture) override { return textures_.layerOf(texture); }
    void beginFrame(const FrameParams& frame) override;
    void setPoses(const Mat4*, std::size_t count) override { poses_ = count; }
    void drawInstanced(MeshId mesh, std::uint32_t textureArray, const InstanceData* instances, std::size_t count) override;
    void drawShadowBlobs(const ShadowBlob* blobs, std::size_t count) override;
    void endFrame() override {}
    const RenderStats& stats() const override { return stats_; }

    // The current frame's draws in order, its shadow blobs and pose matrices.
    const std::vector<Draw>& draws() const { return draws_; }
    std::size_t shadowBlobs() const { return blobs_; }
    std::size_t poses() const { return poses_; }
    const FrameParams& frame() const { return frame_; }
    // Uploads so far: meshes by id, textures by id.
    const std::vector<std::string>& textureNames() const { return textureNames_; }
    const TextureArrays& textureArrays() const { return textures_; }

private:
    std::vector<std::uint32_t> meshTriangles_;
    std::vector<std::string> textureNames_;
    TextureArrays textures_;
    std::vector<Draw> draws_;
    std::size_t blobs_ = 0, poses_ = 0;
    FrameParams frame_;
    RenderStats stats_;
};

}  // namespace engine::render
