/*
 * Checks how textures are grouped into arrays of square layers by side length, and how an image is
 * stretched to fill its layer. Ids come from add, but layerOf does the placing, so the order of
 * the layerOf calls decides which array and layer a texture gets. The expected indices follow that
 * order and change if a call is moved.
 */
#include <gtest/gtest.h>

#include "engine/render/TextureArrays.h"

using namespace engine::render;

namespace {

TEST(TextureArrays, ATextureGoesToTheSmallestSideThatHoldsIt) {
    struct Case {
        int width, height, side;
    };
    // The larger dimension decides: 65 x 1 needs 128. Nothing goes below 64, and 4096 x 16 is
    // capped at 2048.
    const Case cases[] = {{1, 1, 64},     {4, 4, 64},       {64, 64, 64},     {65, 1, 128},  {64, 128, 128},
                          {92, 120, 128}, {512, 256, 512}, {2048, 2048, 2048}, {4096, 16, 2048}};
    for (const Case& c : cases)
        EXPECT_EQ(TextureArrays::sideFor(c.width, c.height), c.side) << c.width << " x " << c.height;
}

TEST(TextureArrays, LayersArePlacedOnFirstAskAndKeepTheirPlace) {
    TextureArrays t;
    const TextureId small = t.add(Image::solid(2, 2, 255, 0, 0));
    const TextureId tall = t.add(Image::solid(64, 128, 0, 255, 0));
    const TextureId other = t.add(Image::solid(64, 64, 0, 0, 255));
    const TextureId uiOnly = t.add(Image::solid(512, 256, 9, 9, 9));
    EXPECT_TRUE(t.arrays().empty()) << "nothing placed before it is drawn";

    EXPECT_EQ(t.layerOf(tall), (TextureLayer{0, 0}));
    EXPECT_EQ(t.layerOf(small), (TextureLayer{1, 0}));
    EXPECT_EQ(t.layerOf(other), (TextureLayer{1, 1}));
    EXPECT_EQ(t.layerOf(small), (TextureLayer{1, 0})) << "asked again, the same place";
    ASSERT_EQ(t.arrays().size(), 2u);
    EXPECT_EQ(t.arrays()[0].side, 128);
    EXPECT_EQ(t.arrays()[1].side, 64);
    EXPECT_EQ(t.arrays()[1].layers, 2);
    EXPECT_EQ(t.arrays()[1].rgba.size(), 2u * 64 * 64 * 4);
    // Each layer is filled with its own texture, stretched.
    const auto& a = t.arrays()[1].rgba;
    // Byte 16380 starts the last texel of layer 0, still red; byte 16384 starts layer 1, whose
    // blue is two bytes on.
    EXPECT_EQ(a[0], 255);
    EXPECT_EQ(a[64 * 64 * 4 - 4], 255);
    EXPECT_EQ(a[64 * 64 * 4 + 2], 255);
    EXPECT_EQ(a[64 * 64 * 4], 0);
    EXPECT_EQ(t.image(uiOnly).width, 512) << "the image as given stays for the UI";
}

TEST(Resized, StretchesAsARepeatingTextureIsSampled) {
    // Two texels, black and white: stretched to four, the texel centres fall a quarter
    // of the way between them, and the edges blend with the other side (it repeats).
    Image src = Image::solid(2, 1, 0, 0, 0);
    src.rgba[4] = src.rgba[5] = src.rgba[6] = 255;
    const Image out = resized(src, 4, 2);
    ASSERT_EQ(out.width, 4);
    ASSERT_EQ(out.height, 2);
    // Output x samples the source at (x + 0.5) * 2 / 4 - 0.5, giving -0.25, 0.25, 0.75 and 1.25.
    // At -0.25 a quarter comes from the white texel wrapped round: 255 / 4 is about 64.
    const int expected[4] = {64, 64, 191, 191};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_NEAR(out.rgba[(y * 4 + x) * 4], expected[x], 1) << x << "," << y;
    EXPECT_EQ(out.rgba[3], 255) << "alpha carried";
    EXPECT_EQ(resized(src, 2, 1).rgba, src.rgba) << "the same size is a copy";
}

}  // namespace
