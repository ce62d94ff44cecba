#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vec3.h"
#include "engine/render/Image.h"

namespace engine::render {

using TextureId = std::uint32_t;

// Where a texture is drawn from: one layer of one texture array.
struct TextureLayer {
    std::uint32_t array = 0;
    std::uint32_t layer = 0;
    constexpr bool operator==(const TextureLayer&) const = default;
};

// The textures a backend was given, and their places in square texture arrays.
// Units of every look then share one draw per mesh: the texture is a layer picked
// per instance. A texture goes into the array of the smallest side (64, 128, ...)
// that holds it, stretched to fill the layer, so its uv keep their meaning. A
// texture is placed on its first layerOf(), so one that only the UI shows never
// takes a layer.
class TextureArrays {
public:
    static constexpr int kMinSide = 64;
    static constexpr int kMaxSide = 2048;  // what every GLES 3 device takes
    static int sideFor(int width, int height);

    struct Array {
        int side = 0;
        int layers = 0;
        std::vector<std::uint8_t> rgba;  // layer after layer, side × side texels each
        std::uint32_t version = 0;       // changes with every layer added
    };

    TextureId add(Image image);
    TextureLayer layerOf(TextureId id);
    const Image& image(TextureId id) const { return textures_[id].image; }
    Vec2 sizeOf(TextureId id) const {
        if (id >= textures_.size()) return {};
        return {static_cast<float>(textures_[id].image.width), static_cast<float>(textures_[id].image.height)};
    }
    std::size_t size() const { return textures_.size(); }
    const std::vector<Array>& arrays() const { return arrays_; }

private:
    struct Entry {
        Image image;
        bool placed = false;
        TextureLayer at;
    };
    std::vector<Entry> textures_;
    std::vector<Array> arrays_;
};

}  // namespace engine::render
