#include <gtest/gtest.h>

#include <string>

#include "engine/render/Image.h"
#include "support/TempAssets.h"

using namespace engine::render;

// A PNG written reads back as the same pixels; one that does not reach the disk
// is a failure naming the file, not a screenshot reported as taken.
TEST(ImageFile, WrittenPixelsReadBackAndALostWriteIsAnError) {
    TempAssets dir;
    Image image = Image::solid(3, 2, 10, 20, 30, 255);
    image.rgba[4] = 250;  // one pixel apart, so that the order of the pixels counts
    std::string error;
    const std::string file = dir.root() + "/shot.png";
    ASSERT_TRUE(writePng(file, image, error)) << error;
    Image back;
    ASSERT_TRUE(loadPng(file, back, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, image.rgba);

    struct Case {
        std::string file, errorPart;
    } cases[] = {
        {"/dev/full", "/dev/full: cannot write the PNG: No space left on device"},
        {dir.root() + "/no-such-folder/shot.png", "no-such-folder/shot.png: cannot write the PNG"},
        {dir.root(), ": cannot write the PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        error.clear();
        EXPECT_FALSE(writePng(c.file, image, error));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}
