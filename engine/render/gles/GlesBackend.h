#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine::render {

// The OpenGL ES 3.0 renderer: one instanced draw per batch (per-instance matrix
// and tint), one directional light with Lambert and ambient shading, and blob
// shadows drawn as one more instanced draw. Needs a current ES 3 context.
class GlesBackend final : public RenderBackend {
public:
    GlesBackend() = default;
    ~GlesBackend() override;
    GlesBackend(const GlesBackend&) = delete;
    GlesBackend& operator=(const GlesBackend&) = delete;

    // Compiles the shaders and makes the shared buffers; false with the driver's message.
    bool init(std::string& error);

    ModelHandle uploadModel(const ModelAsset& model) override;
    TextureId uploadTexture(std::string_view name, const Image& image) override;
    void beginFrame(const FrameParams& frame) override;
    void drawInstanced(MeshId mesh, TextureId texture, const InstanceData* instances, std::size_t count) override;
    void drawShadowBlobs(const ShadowBlob* blobs, std::size_t count) override;
    void beginTranslucent() override;
    void endTranslucent() override;
    void endFrame() override;
    const RenderStats& stats() const override { return stats_; }

    // The GL texture name, for the UI painter.
    unsigned glTexture(TextureId id) const { return id < textures_.size() ? textures_[id] : 0; }

private:
    struct Mesh {
        unsigned vao = 0, vertices = 0, indices = 0;
        int indexCount = 0;
    };
    std::vector<Mesh> meshes_;
    std::vector<unsigned> textures_;
    unsigned program_ = 0, blobProgram_ = 0;
    unsigned instanceBuffer_ = 0;
    unsigned blobVao_ = 0, blobQuad_ = 0, blobInstances_ = 0;
    int uViewProj_ = -1, uLightDir_ = -1, uLightColor_ = -1, uAmbient_ = -1, uTexture_ = -1;
    int uBlobViewProj_ = -1;
    RenderStats stats_;
    bool ready_ = false;
};

}  // namespace engine::render
