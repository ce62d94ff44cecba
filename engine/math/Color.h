/*
 * Holds a colour as four floats, with constexpr makers and exact comparison.
 */
#pragma once

#include <cstdint>

namespace engine {

// Linear 0..1 channels, straight (not premultiplied) alpha.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    // Divides only, applying no gamma curve: 255 gives exactly 1, 51 gives 0.2.
    static constexpr Color rgba8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace engine
