#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/PoseCache.h"
#include "engine/render/PoseSource.h"
#include "engine/render/RenderBackend.h"

namespace engine::render {

struct ModelEntry {
    std::string name;
    std::shared_ptr<const ModelAsset> asset;
    ModelHandle handle;
    float radius = 1;     // bounding sphere about the model's origin
    float footprint = 0.5f;  // widest reach on the ground plane, for the shadow blob
    bool placeholder = false;
    // The model poser's names for the parts, bound on first pose.
    mutable std::shared_ptr<const void> rig;
    mutable const ModelPoser* rigPoser = nullptr;
    mutable PoseCache poses;
};

// Models and textures by asset name, loaded on first use and uploaded once. A
// missing or broken file logs one error and stands in as a magenta cube or a
// magenta texture, so a bad asset shows on screen instead of stopping the game.
class RenderAssets {
public:
    RenderAssets(RenderBackend& backend, std::string assetRoot);
    RenderAssets(const RenderAssets&) = delete;
    RenderAssets& operator=(const RenderAssets&) = delete;

    // Null for an empty name.
    const ModelEntry* model(const std::string& name);
    // The plain white texture for an empty name.
    TextureId texture(const std::string& name);
    TextureId white() const { return white_; }
    Vec2 textureSize(const std::string& name) { return backend_.textureSize(texture(name)); }
    TextureId placeholderTexture() const { return magenta_; }
    // Where a texture is drawn from (see TextureArrays).
    TextureLayer layer(TextureId id) { return backend_.textureLayer(id); }
    TextureLayer placeholderLayer() { return backend_.textureLayer(magenta_); }
    // Different for every RenderAssets ever made: renderers key their cached lookups on it.
    std::uint64_t serial() const { return serial_; }
    const std::string& assetRoot() const { return root_; }

    static ModelAsset cube(float halfSize = 0.5f);

private:
    RenderBackend& backend_;
    std::string root_;
    std::uint64_t serial_;
    std::unordered_map<std::string, ModelEntry> models_;
    std::unordered_map<std::string, TextureId> textures_;
    ModelEntry placeholder_;
    TextureId white_ = 0, magenta_ = 0;
};

}  // namespace engine::render
