#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/render/Image.h"
#include "engine/render/ModelAsset.h"
#include "engine/render/TextureArrays.h"

namespace engine::render {

using MeshId = std::uint32_t;

// One drawn copy of a model: its model-to-world matrix, a colour multiplied in, its
// texture's layer in the draw's texture array, and where its parts' pose matrices
// start in the frame's pose list (-1: every part as stored). A vertex of part p is
// drawn at model * poses[pose + p] * position. The layout is what the GPU reads per
// instance.
struct InstanceData {
    Mat4 model;
    Color tint;
    std::uint32_t layer = 0;
    std::int32_t pose = -1;
    std::uint32_t unused[2] = {};  // keeps the stride a multiple of 16 bytes
};
static_assert(sizeof(InstanceData) == 24 * sizeof(float));

// A soft dark disc on the ground under a unit.
struct ShadowBlob {
    Vec3 center;
    float radius = 0;
};
static_assert(sizeof(ShadowBlob) == 4 * sizeof(float));

// A model is one mesh; each vertex knows its part (0 .. partCount - 1, in part order).
struct ModelHandle {
    MeshId mesh = 0;
    std::uint32_t partCount = 0;
};

struct FrameParams {
    Mat4 view;
    Mat4 projection;
    int viewportWidth = 0, viewportHeight = 0;
    // The scene is drawn at this share of the viewport's width and height, then
    // stretched over it (the player's drawing quality); 1 draws it at full size.
    float resolutionScale = 1;
    Color clear{0.2f, 0.2f, 0.22f, 1};
    Vec3 lightDirection{0, -1, 0};  // the way the light travels, world space, unit length
    Color lightColor{1, 1, 1, 1};
    Color ambient{0.35f, 0.35f, 0.38f, 1};
};

// Counted over the current frame, since beginFrame.
struct RenderStats {
    int drawCalls = 0;
    std::uint64_t triangles = 0;
    std::uint64_t instances = 0;
};

// What the renderer asks of the GPU layer: the GLES 3 backend in the window build,
// NullBackend in tests.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual ModelHandle uploadModel(const ModelAsset& model) = 0;
    // `name` is for messages and debugging; the renderer keeps the by-name cache.
    virtual TextureId uploadTexture(std::string_view name, const Image& image) = 0;
    // The texture's array and layer, placing it there on the first ask.
    virtual TextureLayer textureLayer(TextureId texture) = 0;
    // The texture's size as uploaded, in texels ({0, 0} for an unknown id).
    virtual Vec2 textureSize(TextureId texture) const = 0;
    virtual void beginFrame(const FrameParams& frame) = 0;
    // The frame's part pose matrices (model space), which instances index; before the draws.
    virtual void setPoses(const Mat4* poses, std::size_t count) = 0;
    // One draw call: every instance of the mesh whose texture is in that array.
    virtual void drawInstanced(MeshId mesh, std::uint32_t textureArray, const InstanceData* instances,
                               std::size_t count) = 0;
    virtual void drawShadowBlobs(const ShadowBlob* blobs, std::size_t count) = 0;
    // Draws between these two blend over what is drawn and leave the depth buffer alone.
    virtual void beginTranslucent() {}
    virtual void endTranslucent() {}
    virtual void endFrame() = 0;
    virtual const RenderStats& stats() const = 0;
};

}  // namespace engine::render
