#pragma once

#include <cstdint>
#include <filesystem>

// Generators for the game's own models, textures and sounds. Each writes into
// `root` (the assets folder) and returns how many files it wrote; the output is
// the same bytes on every run.
namespace assetgen {

int writeModels(const std::filesystem::path& root);
int writeTextures(const std::filesystem::path& root);
int writeSounds(const std::filesystem::path& root);

// A small fixed-seed generator, so that the output never depends on the library.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }  // [0, 1)
    float signedUnit() { return unit() * 2 - 1; }

private:
    std::uint32_t state_;
};

// Character texture atlas: one column per part or accessory, v from the top of
// the part (0) to its bottom (1).
enum Column : int { kHead, kTorso, kArmL, kArmR, kLegL, kLegR, kHair, kGear, kColumns };

// Props palette: 8 x 8 swatches in textures/props.png.
enum Swatch : int {
    kConcrete, kMetal, kWood, kBark, kLeaf, kLeafDark, kCarRed, kCarBlue,
    kGlass, kTyre, kLampLight, kBinGreen, kBrick, kPaint, kGold, kHealGreen,
    kBlood, kSpark, kArrow, kMarker, kBrass, kFenceDark, kStone, kHeadlight,
    kSwatches
};

}  // namespace assetgen
