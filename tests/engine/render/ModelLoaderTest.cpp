/*
 * Tests both directions of the model format: parseModel from JSON to a ModelAsset, and modelToJson
 * back again. Most cases start from the valid two-part document of twoParts. The fault table
 * breaks one thing at a time in a fresh copy and expects a null model plus an error whose pointer
 * names the place. The last test writes a model, parses the text again and allows for the rounding
 * to four decimals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/ModelLoader.h"

using namespace engine;
using namespace engine::render;

namespace {

// Two parts, so that a fault in the second shows it is named by its own index.
nlohmann::json twoParts() {
    // The arrays are flat: nine position numbers are three vertices, matched by nine normal
    // numbers and six uv numbers.
    nlohmann::json part = {{"name", "body"},
                           {"pivot", {0, 0, 0}},
                           {"positions", {0, 0, 0, 1, 0, 0, 0, 1, 0}},
                           {"normals", {0, 0, -1, 0, 0, -1, 0, 0, -1}},
                           {"uvs", {0, 0, 1, 0, 0, 1}},
                           {"indices", {0, 1, 2}}};
    nlohmann::json second = part;
    second["name"] = "head";
    // Four vertices where the first part has three. The counts differ on purpose, so an array
    // sized for the first part is wrong here.
    second["positions"] = {0, 2, 0, 1, 2, 0, 0, 3, 0, 1, 3, 0};
    second["normals"] = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
    second["uvs"] = {0, 0, 1, 0, 0, 1, 1, 1};
    second["indices"] = {0, 1, 2, 2, 1, 3};
    return {{"parts", {part, second}}};
}

}  // namespace

TEST(ModelLoader, ReadsPartsAndComputesRadius) {
    DataError error;
    auto model = parseModel(twoParts(), "m", error);
    ASSERT_TRUE(model) << error.pointer << ": " << error.message;
    ASSERT_EQ(model->parts.size(), 2u);
    EXPECT_EQ(model->parts[1].name, "head");
    EXPECT_EQ(model->parts[1].vertices.size(), 4u);
    EXPECT_EQ(model->parts[1].vertices[3].uv, (Vec2{1, 1}));
    EXPECT_EQ(model->parts[1].indices.size(), 6u);
    // The radius is the distance from the origin to the farthest vertex of any part: sqrt(1 + 9)
    // here, while the first part reaches only 1.
    EXPECT_FLOAT_EQ(model->radius, std::sqrt(10.0f));  // the corner (1, 3, 0)
}

TEST(ModelLoader, FaultsNameTheirField) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> breakIt;
        const char* pointer;
    };
    // A fault of a whole array, such as a wrong length, is named by the array; a bad element also
    // gives its position. The second part has four vertices, so index 4 is the first one out of
    // range. NaN and infinity are put straight into the JSON value, because JSON text cannot
    // express them.
    const Case cases[] = {
        {"no parts", [](nlohmann::json& j) { j.erase("parts"); }, "/parts"},
        {"empty parts", [](nlohmann::json& j) { j["parts"] = nlohmann::json::array(); }, "/parts"},
        {"positions not in threes", [](nlohmann::json& j) { j["parts"][1]["positions"].push_back(1); },
         "/parts/1/positions"},
        {"too few normals", [](nlohmann::json& j) { j["parts"][1]["normals"].erase(0); },
         "/parts/1/normals"},
        {"normals for another vertex count",
         [](nlohmann::json& j) { j["parts"][1]["normals"] = {0, 0, 1, 0, 0, 1, 0, 0, 1}; }, "/parts/1/normals"},
        {"uvs for another vertex count", [](nlohmann::json& j) { j["parts"][1]["uvs"] = {0, 0, 1, 1}; },
         "/parts/1/uvs"},
        {"index out of range", [](nlohmann::json& j) { j["parts"][1]["indices"][4] = 4; }, "/parts/1/indices/4"},
        {"negative index", [](nlohmann::json& j) { j["parts"][0]["indices"][0] = -1; }, "/parts/0/indices/0"},
        {"indices not whole triangles", [](nlohmann::json& j) { j["parts"][1]["indices"].push_back(0); },
         "/parts/1/indices"},
        {"NaN position", [](nlohmann::json& j) { j["parts"][1]["positions"][4] = std::nan(""); },
         "/parts/1/positions/4"},
        {"infinite normal", [](nlohmann::json& j) { j["parts"][0]["normals"][2] = INFINITY; },
         "/parts/0/normals/2"},
        {"text for a number", [](nlohmann::json& j) { j["parts"][1]["uvs"][0] = "0"; }, "/parts/1/uvs/0"},
        {"pivot of two numbers", [](nlohmann::json& j) { j["parts"][1]["pivot"] = {0, 1}; }, "/parts/1/pivot"},
        {"nameless part", [](nlohmann::json& j) { j["parts"][1].erase("name"); }, "/parts/1/name"},
        {"same name twice", [](nlohmann::json& j) { j["parts"][1]["name"] = "body"; }, "/parts/1/name"},
        {"no vertices",
         [](nlohmann::json& j) {
             // All three are emptied so that their counts still agree and the lack of vertices
             // itself is the fault. The indices now point at nothing, but the error must still
             // name the positions.
             for (const char* k : {"positions", "normals", "uvs"}) j["parts"][0][k] = nlohmann::json::array();
         },
         "/parts/0/positions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh document for every case, so that one fault cannot hide the next.
        nlohmann::json json = twoParts();
        c.breakIt(json);
        DataError error;
        EXPECT_FALSE(parseModel(json, "m", error));
        EXPECT_EQ(error.pointer, c.pointer);
        EXPECT_FALSE(error.message.empty());
    }
}

TEST(ModelLoader, RoundTripsThroughJsonAtFourDecimals) {
    ModelAsset model;
    model.name = "m";
    ModelPart part;
    part.name = "armL";
    part.pivot = {-0.27f, 1.42f, 0};
    // The first position needs rounding, while the other values fit in four decimals and should
    // come back practically unchanged.
    part.vertices = {{{0.123456f, -1.98765f, 0.5f}, {0, 1, 0}, {0.25f, 0.75f}},
                     {{1, 0, 0}, {0, 1, 0}, {1, 0}},
                     {{0, 0, 1}, {0, 1, 0}, {0, 1}}};
    part.indices = {0, 2, 1};
    model.parts.push_back(part);

    nlohmann::json json = modelToJson(model);
    // The stored number must be the double closest to 0.1235. A rounded float widened to double
    // would be off by about 3e-9 and fail, and would be written out with a long tail of digits.
    EXPECT_DOUBLE_EQ(json["parts"][0]["positions"][0].get<double>(), 0.1235);
    // Through text, as the files are read.
    DataError error;
    auto back = parseModel(nlohmann::json::parse(json.dump()), "m", error);
    ASSERT_TRUE(back) << error.pointer << ": " << error.message;
    ASSERT_EQ(back->parts.size(), 1u);
    const ModelPart& p = back->parts[0];
    EXPECT_EQ(p.name, "armL");
    EXPECT_EQ(p.indices, part.indices);
    EXPECT_NEAR(p.pivot.x, -0.27f, 1e-6f);
    ASSERT_EQ(p.vertices.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Rounding moves a coordinate by at most 0.00005, so a point moves by at most 0.00005 *
        // sqrt(3), about 0.000087, which stays under the limit.
        EXPECT_NEAR(distance(p.vertices[i].position, part.vertices[i].position), 0, 1e-4f);
        EXPECT_NEAR(distance(p.vertices[i].normal, part.vertices[i].normal), 0, 1e-4f);
        EXPECT_NEAR((p.vertices[i].uv - part.vertices[i].uv).length(), 0, 1e-4f);
    }
    // The source model never had a radius set. The parser works it out from the rounded positions,
    // giving about 2.053.
    EXPECT_NEAR(back->radius, Vec3(0.1235f, -1.9877f, 0.5f).length(), 1e-4f);
}
