#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine::render {

// The OpenGL ES 3.0 renderer: one instanced draw per batch (per-instance matrix,
// tint, texture-array layer and part poses read from a float texture), one
// directional light with Lambert and ambient shading, and blob shadows drawn as
// one more instanced draw. Needs a current ES 3 context.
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
    Vec2 textureSize(TextureId texture) const override { return textures_.sizeOf(texture); }
    TextureLayer textureLayer(TextureId texture) override { return textures_.layerOf(texture); }
    void beginFrame(const FrameParams& frame) override;
    void setPoses(const Mat4* poses, std::size_t count) override;
    void drawInstanced(MeshId mesh, std::uint32_t textureArray, const InstanceData* instances, std::size_t count) override;
    void drawShadowBlobs(const ShadowBlob* blobs, std::size_t count) override;
    void beginTranslucent() override;
    void endTranslucent() override;
    void endFrame() override;
    const RenderStats& stats() const override { return stats_; }

    // A GL_TEXTURE_2D of the texture, for the UI painter; made on the first ask.
    unsigned glTexture(TextureId id);

private:
    struct Mesh {
        unsigned vao = 0, vertices = 0, indices = 0;
        int indexCount = 0;
    };
    struct GpuArray {
        unsigned texture = 0;
        int capacity = 0, layers = 0;
        std::uint32_t version = 0;
    };
    // Uploads what was added to a texture array since its last upload.
    void syncArray(std::uint32_t index);
    void reservePoses(std::size_t matrices);
    // The smaller target the scene is drawn into under a resolution scale below 1.
    void bindScaledTarget(int width, int height);

    unsigned scaledFbo_ = 0, scaledColor_ = 0, scaledDepth_ = 0;
    int scaledWidth_ = 0, scaledHeight_ = 0;
    int frameWidth_ = 0, frameHeight_ = 0;
    bool scaled_ = false;

    std::vector<Mesh> meshes_;
    TextureArrays textures_;
    std::vector<GpuArray> arrays_;
    std::vector<unsigned> flat_;  // by TextureId: the UI's GL_TEXTURE_2D, 0 until asked
    unsigned poseTexture_ = 0;
    int poseRows_ = 0;
    unsigned program_ = 0, blobProgram_ = 0;
    unsigned instanceBuffer_ = 0;
    unsigned blobVao_ = 0, blobQuad_ = 0, blobInstances_ = 0;
    int uViewProj_ = -1, uLightDir_ = -1, uLightColor_ = -1, uAmbient_ = -1, uTexture_ = -1, uPoses_ = -1;
    int uBlobViewProj_ = -1;
    RenderStats stats_;
    bool ready_ = false;
};

}  // namespace engine::render
