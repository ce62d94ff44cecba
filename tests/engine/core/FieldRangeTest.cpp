#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Log.h"
#include "engine/core/ParseNumber.h"
#include "engine/core/Resources.h"
#include "engine/store/ProgressStore.h"
#include "support/GameWorld.h"

using namespace engine;

namespace {

struct BadValue {
    const char* type;
    const char* field;
    const char* value;     // JSON as a designer would write it
    const char* expected;  // what the load says after the field's name
};

// The bad value sits on line 5 of its scene, so the error can name the line.
std::string sceneWith(const BadValue& c) {
    return std::string("{\"objects\": [\n  {\"name\": \"A\",\n   \"components\": [\n     {\"type\": \"") + c.type +
           "\",\n      \"" + c.field + "\": " + c.value + "}]}\n]}\n";
}

}  // namespace

// Out-of-range, wrong-kind and unrepresentable numbers, each failing its scene with
// one error that names the file, the line, the field and the range it must fall in.
TEST(FieldRanges, AValueOutsideItsRangeFailsTheLoadNamingFileLineFieldAndRange) {
    const std::vector<BadValue> cases = {
        {"player", "zombieCount", "100000", "expected a whole number from 0 to 500, got 100000"},
        {"player", "zombieCount", "-1", "expected a whole number from 0 to 500, got -1"},
        {"player", "zombieCount", "1e300", "expected a whole number from 0 to 500, got 1e+300"},
        {"player", "zombieCount", "3.5", "expected a whole number from 0 to 500, got 3.5"},
        {"player", "zombieCount", "18446744073709551615",
         "expected a whole number from 0 to 500, got 18446744073709551615"},
        {"create", "createCD", "0", "expected a number from 0.05 to 3600, got 0"},
        {"create", "createCD", "-1", "expected a number from 0.05 to 3600, got -1"},
        {"create", "createCD", "\"fast\"", "expected a number from 0.05 to 3600, got \"fast\""},
        {"gameManage", "zombieCountLevel", "[3, 4, 2147483647]",
         "entry 2: expected a whole number from 2 to 500, got 2147483647"},
        {"gameManage", "zombieCountLevel", "7", "expected a list, each entry a whole number from 2 to 500"},
        {"gameManage", "zombieCountLevel", "[4, 1]", "entry 1: expected a whole number from 2 to 500, got 1"},
        {"gameManage", "btnRecoverCD", "0", "expected a number from 0.01 to 3600, got 0"},
        {"mainManage", "zombieXS", "[1, 1e30]", "entry 1: expected a number from 0 to 100, got 1e+30"},
        {"mainManage", "zombieXS", "[-2]", "entry 0: expected a number from 0 to 100, got -2"},
        {"enemy", "checkCD", "0", "expected a number from 0.05 to 3600, got 0"},
        {"people", "turnCD", "-8", "expected a number from 0.05 to 3600, got -8"},
        {"existTime", "eTime", "1e39", "expected a number from 0 to 3600, got 1e+39"},
        {"fxMotion", "pieces", "1000000", "expected a whole number from 0 to 256, got 1000000"},
        {"fxMotion", "velocity", "[0, 1e9, 0]",
         "expected [x, y, z] with each a number from -100 to 100, got [0,1000000000.0,0]"},
        {"Collider", "size", "[1, -1, 1]", "expected [x, y, z] with each a number from 0 to 1000, got [1,-1,1]"},
        {"Canvas", "referenceResolution", "[0, 720]",
         "expected [x, y] with each a number from 1 to 16384, got [0,720]"},
        {"Text", "fontSize", "100000", "expected a number from 1 to 400, got 100000"},
        {"NavMeshSettings", "cellSize", "0", "expected a number from 0.05 to 5, got 0"},
        {"AudioSource", "volume", "2", "expected a number from 0 to 1, got 2"},
    };
    GameWorld w;
    for (const BadValue& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field + " = " + c.value);
        const std::string before = std::to_string(w.engine.objectCount());
        EXPECT_FALSE(w.load("bad", sceneWith(c)));
        const std::string want = std::string("bad.json:5: /objects/0/components/0/") + c.field + ": field '" + c.field +
                                 "' of " + c.type + ": " + c.expected;
        EXPECT_NE(w.lastError.find(want), std::string::npos) << w.lastError << "\nwanted: " << want;
        EXPECT_EQ(std::to_string(w.engine.objectCount()), before);
    }
}

// The bounds hold both ways: the ends themselves load, and a template read ahead for
// fast copies is held to the same range as one built from its data.
TEST(FieldRanges, TheEndsOfARangeLoadAndTemplatesAreHeldToItToo) {
    GameWorld w;
    ASSERT_TRUE(w.load("ends", R"({"objects": [{"name": "A", "components": [
        {"type": "create", "createCD": 0.05},
        {"type": "gameManage", "zombieCountLevel": [2, 500], "btnRecoverCD": 3600}]}]})"))
        << w.lastError;
    w.assets.resource("badUnit", R"({"name": "U", "components": [{"type": "zombie", "HP": -5}]})");
    LogCapture log;
    Template t = w.engine.resources().load("badUnit");
    GameObject* copy = t ? w.engine.instantiate(t, {}, {}) : nullptr;
    EXPECT_EQ(copy, nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "field 'HP' of zombie: expected a number from 0 to 1000000, got -5"));
}

// A number a designer sets without a range is how a huge horde or a zero interval
// slips through: every numeric field of the game and the engine declares one.
TEST(FieldRanges, EveryNumericFieldOfTheGameAndEngineHasARange) {
    GameWorld w;
    std::vector<std::string> missing;
    int ranged = 0;
    for (const ComponentType* type : ComponentType::all()) {
        // Test fixtures (file-local classes) keep bare numbers to exercise the plain codecs.
        if (std::string(type->typeIndex().name()).find("_GLOBAL__N_") != std::string::npos) continue;
        for (const auto& e : type->fields().entries()) {
            if (e.numeric && !e.range) missing.push_back(type->name() + "." + e.name);
            if (e.range) {
                ++ranged;
                EXPECT_LT(e.range->lo, e.range->hi) << type->name() << "." << e.name;
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << "no range: " << ::testing::PrintToString(missing);
    EXPECT_GT(ranged, 100);
}

// Every shipped scene loads as it is: the ranges admit what the game ships with.
TEST(FieldRanges, TheShippedScenesLoadWithinTheirRanges) {
    const std::string assets = std::string(SHAMBLE_SOURCE_DIR) + "/assets";
    MemoryStore store;
    Engine e(assets);
    e.setStore(&store);
    game::registerGame(e);
    int scenes = 0;
    for (const auto& f : std::filesystem::directory_iterator(assets + "/scenes")) {
        const std::string name = f.path().stem().string();
        if (f.path().extension() != ".json" || name == "build") continue;  // the build list is not a scene
        std::string error;
        EXPECT_TRUE(e.scenes().loadSceneNow(name, error)) << name << ": " << error;
        ++scenes;
    }
    EXPECT_GE(scenes, 5);
}

TEST(ParseReal, TakesWholeFiniteNumbersOnly) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {{"1.5", true, 1.5}, {"-0.25", true, -0.25}, {"12", true, 12},      {"inf", false, 0},
                          {"nan", false, 0},  {"-inf", false, 0},     {"1e400", false, 0}, {"", false, 0},
                          {"1.5x", false, 0}, {" 1", false, 0},       {"+1", false, 0}};
    for (const Case& c : cases) {
        double d = -7;
        EXPECT_EQ(parseReal(c.text, d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(d, c.value) << c.text;
        }
        float f = -7;
        EXPECT_EQ(parseReal(c.text, f, std::chars_format::fixed), c.ok && std::string(c.text).find('e') == std::string::npos)
            << c.text;
    }
}
