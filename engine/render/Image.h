#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::render {

// Straight RGBA, 8 bits a channel, rows from the top.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    static Image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);
};

// The image stretched to width × height, sampled the way the GPU samples a repeating
// texture (bilinear between texel centres, wrapping at the edges), so a stretched
// texture looks as the original did on the same uv.
Image resized(const Image& image, int width, int height);

bool loadPng(const std::string& file, Image& out, std::string& error);
bool writePng(const std::string& file, const Image& image, std::string& error);

}  // namespace engine::render
