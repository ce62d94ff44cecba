#include "engine/render/Image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

namespace engine::render {

Image Image::solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    Image im;
    im.width = w;
    im.height = h;
    im.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < im.rgba.size(); i += 4) {
        im.rgba[i] = r;
        im.rgba[i + 1] = g;
        im.rgba[i + 2] = b;
        im.rgba[i + 3] = a;
    }
    return im;
}

Image resized(const Image& src, int width, int height) {
    if (src.width == width && src.height == height) return src;
    Image out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<size_t>(width) * height * 4);
    // An empty source has no texels to sample and would make wrap divide by zero, so the result
    // keeps the requested size and stays filled with zeros: transparent black.
    if (src.width <= 0 || src.height <= 0) return out;
    auto wrap = [](int i, int n) { return ((i % n) + n) % n; };
    for (int y = 0; y < height; ++y) {
        // Texel centres lie at half positions. Going from 2 rows to 4, row 0 gives sy = 0.5 * 2 /
        // 4 - 0.5 = -0.25, so y0 = -1 and fy = 0.75; wrap turns -1 into 1, and the pixel takes a
        // quarter of row 1 and three quarters of row 0.
        const float sy = (static_cast<float>(y) + 0.5f) * static_cast<float>(src.height) / static_cast<float>(height) - 0.5f;
        const int y0 = static_cast<int>(std::floor(sy));
        const float fy = sy - static_cast<float>(y0);
        const int ya = wrap(y0, src.height), yb = wrap(y0 + 1, src.height);
        for (int x = 0; x < width; ++x) {
            const float sx = (static_cast<float>(x) + 0.5f) * static_cast<float>(src.width) / static_cast<float>(width) - 0.5f;
            const int x0 = static_cast<int>(std::floor(sx));
            const float fx = sx - static_cast<float>(x0);
            const int xa = wrap(x0, src.width), xb = wrap(x0 + 1, src.width);
            auto texel = [&](int tx, int ty, int c) {
                return static_cast<float>(src.rgba[(static_cast<size_t>(ty) * src.width + tx) * 4 + c]);
            };
            for (int c = 0; c < 4; ++c) {
                float top = texel(xa, ya, c) * (1 - fx) + texel(xb, ya, c) * fx;
                float bottom = texel(xa, yb, c) * (1 - fx) + texel(xb, yb, c) * fx;
                float v = top * (1 - fy) + bottom * fy;
                out.rgba[(static_cast<size_t>(y) * width + x) * 4 + c] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
            }
        }
    }
    return out;
}

bool loadPng(const std::string& file, Image& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds; n receives the file's own
    // count.
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!px) {
        error = file + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read the image");
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
    return true;
}

bool writePng(const std::string& file, const Image& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        error = file + ": no picture to write";
        return false;
    }
    // Encoded in memory and written here: stb's own file writer does not say when a write fails.
    std::string png;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        error = file + ": cannot encode the PNG";
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) {
        error = file + ": cannot write the PNG: " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace engine::render
