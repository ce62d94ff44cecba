#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "support/GameWorld.h"

using namespace engine;

namespace {
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Damages text the way hand edits and bad merges do: flipped, dropped, doubled and
// swapped characters, and cut-off files.
std::string mutate(std::string text, std::mt19937& rng) {
    const char alphabet[] = "{}[]\":,0123456789.-etruafln \n/#xyz";
    std::uniform_int_distribution<int> kind(0, 4), count(1, 4);
    for (int n = count(rng); n > 0 && !text.empty(); --n) {
        std::uniform_int_distribution<size_t> at(0, text.size() - 1);
        size_t i = at(rng);
        switch (kind(rng)) {
            case 0: text[i] = alphabet[rng() % (sizeof alphabet - 1)]; break;
            case 1: text.erase(i, 1); break;
            case 2: text.insert(i, 1, text[i]); break;
            case 3: std::swap(text[i], text[at(rng)]); break;
            default: text.resize(i); break;
        }
    }
    return text;
}
}  // namespace

// Every damaged scene either loads or fails with one error naming the file, and the
// engine goes on: no crash, no hang, nothing half-built left behind.
TEST(DataRobustness, DamagedScenesFailCleanly) {
    const std::string original = readFile(std::string(SHAMBLE_SOURCE_DIR) + "/assets/scenes/demo.json");
    ASSERT_FALSE(original.empty());
    std::mt19937 rng(2024);
    GameWorld w;
    LogCapture quiet;
    int failed = 0;
    for (int round = 0; round < 400; ++round) {
        w.assets.scene("damaged", mutate(original, rng));
        std::string error;
        const size_t before = w.engine.objectCount();
        if (!w.engine.scenes().loadSceneNow("damaged", error)) {
            ++failed;
            EXPECT_NE(error.find("damaged.json"), std::string::npos) << error;
            EXPECT_EQ(w.engine.objectCount(), before);  // the scene before stays as it was
        }
        w.frames(1);
    }
    EXPECT_GT(failed, 100);  // the damage really was damage
}

// The same for templates, spawned while a scene runs.
TEST(DataRobustness, DamagedTemplatesFailCleanly) {
    const std::string original = readFile(std::string(SHAMBLE_SOURCE_DIR) + "/assets/resources/zombie1.json");
    ASSERT_FALSE(original.empty());
    std::mt19937 rng(7);
    GameWorld w;
    ASSERT_TRUE(w.load("empty", R"({"objects": []})"));
    LogCapture quiet;
    for (int round = 0; round < 300; ++round) {
        const std::string name = "damaged" + std::to_string(round);
        w.assets.resource(name, mutate(original, rng));
        Template t = w.engine.resources().load(name);
        if (t) w.engine.instantiate(t, {}, {});
        w.frames(1);
    }
    EXPECT_GT(quiet.count(LogLevel::Error), 50);
}
