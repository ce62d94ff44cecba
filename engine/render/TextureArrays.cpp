/*
 * Stores images by id and copies each into a square array layer on its first layerOf() call,
 * remembering the place so that later calls copy nothing.
 */
#include "engine/render/TextureArrays.h"

#include <algorithm>

namespace engine::render {

// 100 × 30 gives 128; anything larger than 2048 gets 2048 and is shrunk to fit.
int TextureArrays::sideFor(int width, int height) {
    int side = kMinSide;
    while (side < kMaxSide && (side < width || side < height)) side *= 2;
    return side;
}

TextureId TextureArrays::add(Image image) {
    textures_.push_back({std::move(image), false, {}});
    return static_cast<TextureId>(textures_.size() - 1);
}

TextureLayer TextureArrays::layerOf(TextureId id) {
    if (id >= textures_.size()) return {};
    Entry& e = textures_[id];
    if (e.placed) return e.at;
    const int side = sideFor(e.image.width, e.image.height);
    auto it = std::find_if(arrays_.begin(), arrays_.end(), [&](const Array& a) { return a.side == side; });
    if (it == arrays_.end()) it = arrays_.insert(arrays_.end(), Array{side, 0, {}, 0});
    Image layer = resized(e.image, side, side);
    it->rgba.insert(it->rgba.end(), layer.rgba.begin(), layer.rgba.end());
    // The layer count before the increment is the new layer's index; the version change tells the
    // backend to upload it.
    e.at = {static_cast<std::uint32_t>(it - arrays_.begin()), static_cast<std::uint32_t>(it->layers)};
    ++it->layers;
    ++it->version;
    e.placed = true;
    return e.at;
}

}  // namespace engine::render
