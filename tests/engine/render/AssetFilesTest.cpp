#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "engine/render/CommittedModels.h"

// File-local reader, so it can never clash with an stb implementation linked elsewhere.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

using namespace engine;
using namespace engine::render;

namespace {

const std::string kAssets = std::string(SHAMBLE_SOURCE_DIR) + "/assets/";

const char* const kCharacters[] = {"zombie0",   "zombie1",   "zombie2",   "zombie3",  "zombie4",
                                   "civilian0", "civilian1", "civilian2", "civilian3"};
// Together with the characters these are the models that must exist. A further .json file in the
// folder is not an error, but it has to pass the same checks.
const char* const kProps[] = {"building_a", "building_b", "building_c", "building_d", "road",    "crossing",
                              "kerb",       "sidewalk",   "fence",      "low_wall",   "tree",    "bench",
                              "lamp",       "car",        "bin",        "fx_shard",   "fx_ring", "fx_coin",
                              "fx_cross",   "fx_spark",   "marker_arrow", "marker_downed", "bullet"};

// Starts inside out, so the first point added sets both corners. A box that received no points
// keeps lo above hi and has a size of about -2e9 on each axis.
struct Box {
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    void add(Vec3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    Vec3 size() const { return hi - lo; }
};

// With `only` set, just the part of that name is measured; a name that matches nothing gives the
// inside-out box.
Box bounds(const ModelAsset& m, const char* only = nullptr) {
    Box b;
    for (const ModelPart& p : m.parts)
        if (!only || p.name == only)
            for (const Vertex& v : p.vertices) b.add(v.position);
    return b;
}

// A file that cannot be opened gives an empty vector, so callers must check the size before
// reading. Binary mode keeps the bytes from being translated.
std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The top byte is widened to unsigned before the shift, since 128 or more shifted by 24 does not
// fit a signed int. The bytes 0x22 0x56 0 0 give 34 + 86 * 256 = 22050.
std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

TEST(AssetFiles, EveryCommittedModelParsesAndIsWellFormed) {
    std::set<std::string> expected(std::begin(kCharacters), std::end(kCharacters));
    expected.insert(std::begin(kProps), std::end(kProps));
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(kAssets + "models")) {
        if (entry.path().extension() != ".json") continue;
        std::string name = entry.path().stem().string();
        found.insert(name);
        EXPECT_LT(entry.file_size(), 64u * 1024) << name;
        auto model = committedModel(name);
        // committedModel has already recorded the failure, so the loop goes on to report other
        // broken files in the same run.
        if (!model) continue;
        for (const ModelPart& part : model->parts) {
            EXPECT_LE(part.vertices.size(), 1000u) << name;
            for (const Vertex& v : part.vertices) {
                EXPECT_NEAR(v.normal.length(), 1, 1e-3f) << name << "/" << part.name;
                EXPECT_TRUE(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1) << name << "/" << part.name;
            }
            // Winding agrees with the normals (the renderer culls on it).
            for (size_t t = 0; t < part.indices.size(); t += 3) {
                const Vertex& a = part.vertices[part.indices[t]];
                // With corners (0,0,0), (1,0,0) and (0,1,0) the cross product points to +Z, so the
                // first corner's normal must lean that way too. The test is strict, so a triangle
                // without area fails as well. Reading three indices at a time relies on the parser
                // rejecting incomplete triangles and indices out of range.
                Vec3 n = cross(part.vertices[part.indices[t + 1]].position - a.position,
                               part.vertices[part.indices[t + 2]].position - a.position);
                ASSERT_GT(dot(n, a.normal), 0) << name << "/" << part.name << " triangle " << t / 3;
            }
        }
    }
    // `found` is filled before parsing, so a file that exists but is broken is not also reported
    // as missing.
    for (const std::string& name : expected) EXPECT_TRUE(found.count(name)) << "missing model " << name;
}

TEST(AssetFiles, CharactersHaveTheSixPartsAndStandOnTheOrigin) {
    for (const char* name : kCharacters) {
        auto model = committedModel(name);
        ASSERT_TRUE(model);
        std::set<std::string> parts;
        for (const ModelPart& p : model->parts) parts.insert(p.name);
        EXPECT_EQ(parts, (std::set<std::string>{"head", "torso", "armL", "armR", "legL", "legR"})) << name;
        Box b = bounds(*model);
        EXPECT_NEAR(b.lo.y, 0, 1e-3f) << name;
        float tall = std::string(name) == "civilian2" ? 1.1f : 1.35f;  // the child and the squat type are small
        EXPECT_GT(b.hi.y, tall) << name;
        EXPECT_LT(b.hi.y, 2.0f) << name;
        // Facing +Z: the feet point forward.
        Box feet = bounds(*model, "legL");
        // The leg must reach further to +Z than to -Z: a range from -0.1 to 0.2 passes, one from
        // -0.2 to 0.1 means the model faces backwards.
        EXPECT_GT(feet.hi.z, -feet.lo.z) << name;
    }
}

TEST(AssetFiles, ZombieTypesDifferInOutline) {
    // Outline measures: width, height, depth, and how much longer the right arm is than the left.
    std::vector<std::array<float, 4>> outline;
    for (int i = 0; i < 5; ++i) {
        auto model = committedModel("zombie" + std::to_string(i));
        ASSERT_TRUE(model);
        Vec3 s = bounds(*model).size();
        float arms = bounds(*model, "armR").size().y - bounds(*model, "armL").size().y;
        outline.push_back({s.x, s.y, s.z, arms});
    }
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b) {
            float most = 0;
            // The largest single difference decides. Heights of 1.80 and 1.95 are enough on their
            // own, while 0.1 in all four measures is not, because small differences do not add up
            // to a visible one.
            for (int k = 0; k < 4; ++k) most = std::max(most, std::abs(outline[a][k] - outline[b][k]));
            EXPECT_GT(most, 0.12f) << "zombie" << a << " and zombie" << b << " look alike";
        }
}

TEST(AssetFiles, SoundsAreShortMonoPcm) {
    for (const char* name : {"bite", "hit", "shot", "coin", "death", "recruit", "button", "win", "lose", "groan",
                             "scream"}) {
        SCOPED_TRACE(name);
        std::vector<unsigned char> wav = readBytes(kAssets + "sounds/" + name + ".wav");
        // The fixed offsets below reach up to byte 43, so a missing or cut-off file has to stop
        // here.
        ASSERT_GE(wav.size(), 44u);
        const unsigned char* h = wav.data();
        EXPECT_EQ(std::memcmp(h, "RIFF", 4), 0);
        // The RIFF size leaves out its own 8 bytes of tag and length.
        EXPECT_EQ(le32(h + 4), wav.size() - 8);
        EXPECT_EQ(std::memcmp(h + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(le16(h + 20), 1);  // PCM
        EXPECT_EQ(le16(h + 22), 1);  // mono
        EXPECT_EQ(le32(h + 24), 22050u);
        EXPECT_EQ(le16(h + 34), 16);
        // Finding the data tag at 36 means that a 16-byte format block comes first and no other
        // chunk sits in between, so the samples start at 44.
        EXPECT_EQ(std::memcmp(h + 36, "data", 4), 0);
        std::uint32_t bytes = le32(h + 40);
        // This has to hold before the peak loop, which trusts `bytes` as its limit when reading
        // behind the header.
        ASSERT_EQ(bytes, wav.size() - 44);
        // Two bytes per mono sample: 4410 bytes are 2205 samples or 0.1 seconds, and 44100 bytes
        // are a full second.
        float seconds = static_cast<float>(bytes / 2) / 22050.0f;
        EXPECT_GE(seconds, 0.1f);
        EXPECT_LE(seconds, 1.0f);
        // Each sample goes through int16_t to regain its sign, so 0xFFFF counts as -1 and not
        // 65535. Taking the absolute value as int leaves room for -32768. The limit of 8000, about
        // a quarter of full scale, rejects sounds that are nearly silent.
        int peak = 0;
        for (std::uint32_t i = 0; i < bytes / 2; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(le16(h + 44 + i * 2)))));
        EXPECT_GT(peak, 8000);
    }
}

// The long sounds are IMA ADPCM (SDL's reader decodes them): whole blocks, the true
// length in the fact chunk, every block's step index in range, and sound, not silence.
TEST(AssetFiles, LongSoundsAreImaAdpcmBlocks) {
    static const int kIndexStep[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
    struct Case {
        const char* name;
        float minSeconds, maxSeconds;
    };
    for (const Case& c : {Case{"crate_spin", 1, 6}, Case{"crate_prize", 0.5f, 3}, Case{"music_level", 5, 30},
                          Case{"music_menu", 5, 30}}) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> wav = readBytes(kAssets + "sounds/" + c.name + ".wav");
        ASSERT_GE(wav.size(), 60u);
        const unsigned char* h = wav.data();
        EXPECT_EQ(std::memcmp(h, "RIFF", 4), 0);
        EXPECT_EQ(le32(h + 4), wav.size() - 8);
        ASSERT_EQ(std::memcmp(h + 8, "WAVEfmt ", 8), 0);
        ASSERT_EQ(le32(h + 16), 20u);
        EXPECT_EQ(le16(h + 20), 0x11);  // IMA ADPCM
        EXPECT_EQ(le16(h + 22), 1);
        EXPECT_EQ(le32(h + 24), 22050u);
        const std::uint32_t block = le16(h + 32), perBlock = le16(h + 38);
        EXPECT_EQ(le16(h + 34), 4);
        ASSERT_GT(block, 4u);
        ASSERT_EQ(perBlock, (block - 4) * 2 + 1);
        ASSERT_EQ(std::memcmp(h + 40, "fact", 4), 0);
        const std::uint32_t samples = le32(h + 48);
        ASSERT_EQ(std::memcmp(h + 52, "data", 4), 0);
        const std::uint32_t bytes = le32(h + 56);
        ASSERT_EQ(bytes, wav.size() - 60);
        ASSERT_EQ(bytes % block, 0u);
        const std::uint32_t blocks = bytes / block;
        EXPECT_GT(samples, (blocks - 1) * perBlock);
        EXPECT_LE(samples, blocks * perBlock);
        float seconds = static_cast<float>(samples) / 22050.0f;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        // A block's stored step index must be the one the previous block ended on.
        int peak = 0, index = 0;
        for (std::uint32_t b = 0; b < blocks; ++b) {
            const unsigned char* p = h + 60 + b * block;
            ASSERT_LE(p[2], 88) << "block " << b;
            EXPECT_EQ(p[3], 0) << "block " << b;
            if (b > 0) {
                ASSERT_EQ(p[2], index) << "block " << b;
            }
            index = p[2];
            peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(le16(p)))));
            for (std::uint32_t k = 4; k < block; ++k)
                for (int code : {p[k] & 15, p[k] >> 4}) index = std::clamp(index + kIndexStep[code], 0, 88);
        }
        EXPECT_GT(peak, 8000);
    }
}

TEST(AssetFiles, TexturesLoad) {
    std::vector<std::string> names = {"skin_player", "civ0", "civ1", "civ2", "civ3", "blood_red", "blood_green",
                                      "blood_black", "ground", "asphalt", "sidewalk", "grass", "building_a",
                                      "building_b", "building_c", "building_d", "ui_panel", "ui_button",
                                      "ui_button_pressed", "ui_bar_fill", "ui_coin", "joystick_base", "joystick_knob", "white",
                                      "props"};
    for (int i = 0; i < 7; ++i) names.push_back("skin_rival" + std::to_string(i));
    for (const std::string& name : names) {
        int w = 0, h = 0, channels = 0;
        std::string path = kAssets + "textures/" + name + ".png";
        unsigned char* px = stbi_load(path.c_str(), &w, &h, &channels, 4);
        ASSERT_TRUE(px) << path << ": " << stbi_failure_reason();
        EXPECT_TRUE(w >= 4 && w <= 128 && h >= 4 && h <= 128) << name;
        if (name == "joystick_knob") {
            EXPECT_EQ(px[3], 0) << "corner should be clear";
            EXPECT_GT(px[((h / 2) * w + w / 2) * 4 + 3], 150) << "centre should be solid";
        }
        stbi_image_free(px);
    }
}

TEST(AssetFiles, HordeSkinsTellApart) {
    // The team band (torso column, upper rows) must differ clearly between hordes.
    std::vector<std::array<int, 3>> bands;
    // -1 stands for the player's skin, which therefore becomes entry 0 of `bands`. The numbers in
    // a failure message are entries, so skin 3 is skin_rival2.
    for (int i = -1; i < 7; ++i) {
        std::string name = i < 0 ? "skin_player" : "skin_rival" + std::to_string(i);
        int w = 0, h = 0, c = 0;
        unsigned char* px = stbi_load((kAssets + "textures/" + name + ".png").c_str(), &w, &h, &c, 3);
        ASSERT_TRUE(px) << name;
        // One pixel speaks for the whole band; in a 64 by 64 skin it is (12, 16).
        int x = w * 3 / 16, y = h / 4;  // middle of the torso column, in the band
        bands.push_back({px[(y * w + x) * 3], px[(y * w + x) * 3 + 1], px[(y * w + x) * 3 + 2]});
        stbi_image_free(px);
    }
    for (size_t a = 0; a < bands.size(); ++a)
        for (size_t b = a + 1; b < bands.size(); ++b) {
            int diff = 0;
            // One colour channel that is far enough apart will do: (200, 40, 40) and (40, 40, 200)
            // differ by 160.
            for (int k = 0; k < 3; ++k) diff = std::max(diff, std::abs(bands[a][k] - bands[b][k]));
            EXPECT_GT(diff, 60) << "skins " << a << " and " << b;
        }
}
