#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/AnimGraph.h"

using namespace engine;
using namespace engine::anim;
using nlohmann::json;

namespace {

// Small graph covering every condition kind. Lengths and steps are powers of
// two so that normalized times land exactly on exit times.
const char* kTestGraph = R"({
  "parameters": [
    { "name": "moving", "type": "bool" },
    { "name": "atk", "type": "trigger" },
    { "name": "hit", "type": "trigger" },
    { "name": "mood", "type": "int", "default": 0 }
  ],
  "states": [
    { "name": "idle", "clip": "t/idle", "loop": true },
    { "name": "walk", "clip": "t/walk", "loop": true },
    { "name": "attack", "clip": "t/attack", "length": 0.5 },
    { "name": "hurt", "clip": "t/hurt", "speed": 2 },
    { "name": "sulk", "clip": "t/sulk", "loop": true }
  ],
  "default": "idle",
  "transitions": [
    { "from": "any", "to": "hurt", "canTransitionToSelf": true,
      "conditions": [ { "param": "hit", "mode": "trigger" } ] },
    { "from": "any", "to": "sulk", "conditions": [ { "param": "mood", "mode": "greater", "value": 2 } ] },
    { "from": "idle", "to": "walk", "conditions": [ { "param": "moving", "mode": "true" } ] },
    { "from": "idle", "to": "attack", "conditions": [ { "param": "atk", "mode": "trigger" } ], "duration": 0.1 },
    { "from": "walk", "to": "idle", "conditions": [ { "param": "moving", "mode": "false" } ] },
    { "from": "walk", "to": "attack", "conditions": [ { "param": "atk", "mode": "trigger" } ] },
    { "from": "attack", "to": "idle", "exitTime": 1 },
    { "from": "hurt", "to": "idle", "exitTime": 1 },
    { "from": "sulk", "to": "idle", "conditions": [ { "param": "mood", "mode": "less", "value": 1 } ] }
  ]
})";

// A parse failure marks the test as failed and still returns the null asset. EXPECT is used
// because gtest's fatal ASSERT macros only compile in functions returning void; callers that
// dereference the result can add their own ASSERT_TRUE.
std::shared_ptr<const GraphAsset> parseOrFail(const json& j) {
    DataError error;
    auto asset = parseGraph(j, error);
    EXPECT_TRUE(asset) << error.pointer << ": " << error.message;
    return asset;
}

// A missing file is reported by name first; json::parse then throws on the empty input, which ends
// the test.
json readAsset(const std::string& name) {
    std::ifstream in(std::string(SHAMBLE_SOURCE_DIR) + "/assets/anim/" + name);
    EXPECT_TRUE(in) << name;
    return json::parse(in);
}

// Steps until the graph is in `state`, returning the number of updates, or -1.
int stepUntil(AnimGraphInstance& g, const std::string& state, float dt = 0.125f, int limit = 64) {
    // The state is looked at only after an update, so the result is at least 1 even if the graph
    // was already there. The limit also bounds simulated time: 64 steps are 8 s at the default
    // 0.125 but 2 s at the zombie test's 1/32.
    for (int i = 1; i <= limit; ++i) {
        g.update(dt);
        if (g.currentStateName() == state) return i;
    }
    return -1;
}

// Empties the list after copying the names out, so two calls in a row never report the same entry
// twice.
std::vector<std::string> enteredNames(AnimGraphInstance& g) {
    std::vector<std::string> names;
    for (int s : g.enteredStates()) names.push_back(g.asset().states()[static_cast<std::size_t>(s)].name);
    g.clearEntered();
    return names;
}

class AnimGraphTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each one starts with an instance that has not
    // been updated yet.
    AnimGraphInstance g{parseOrFail(json::parse(kTestGraph))};
};

}  // namespace

// Names become indices at parse time: mood is the fourth parameter, hence 3, and an unknown name
// gives -1. Transitions stay in one array in file order, and the lookups return positions in it.
TEST(AnimGraphParse, ResolvesNamesAndGroupsTransitionsBySourceInFileOrder) {
    auto asset = parseOrFail(json::parse(kTestGraph));
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->defaultState(), asset->stateIndex("idle"));
    EXPECT_EQ(asset->parameterIndex("mood"), 3);
    EXPECT_EQ(asset->parameterIndex("nope"), -1);
    EXPECT_EQ(asset->stateIndex("sulk"), 4);
    EXPECT_EQ(std::vector<int>(asset->anyTransitions().begin(), asset->anyTransitions().end()),
              (std::vector<int>{0, 1}));
    auto fromWalk = asset->transitionsFrom(asset->stateIndex("walk"));
    // walk is the source of the fifth and sixth transitions. Their order matters, because the
    // first one whose conditions hold is taken.
    EXPECT_EQ(std::vector<int>(fromWalk.begin(), fromWalk.end()), (std::vector<int>{4, 5}));
    const Transition& toSulk = asset->transitions()[1];
    ASSERT_EQ(toSulk.conditionCount, 1u);
    EXPECT_EQ(asset->conditionsOf(toSulk)[0].parameter, 3);
    EXPECT_EQ(asset->conditionsOf(toSulk)[0].mode, ConditionMode::Greater);
    EXPECT_EQ(asset->states()[2].length, 0.5f);
    EXPECT_EQ(asset->states()[0].length, 1.0f);  // default
    EXPECT_EQ(asset->transitions()[3].duration, 0.1f);
}

TEST(AnimGraphParse, BadFieldsNameTheirPointer) {
    // Each row is one way to break kTestGraph. The pointer must match the error's location
    // exactly, while the fragment need only occur somewhere in the message.
    struct Case {
        const char* patch;  // JSON Patch applied to kTestGraph
        const char* pointer;
        const char* fragment;
    };
    // Indices refer to the patched document: there are already five states and four parameters, so
    // appended ones land at /states/5 and /parameters/4. For a removed field the error points to
    // where it would have been. Transition 0 reads a trigger, 1 an int and 2 a bool, which is why
    // the mode mismatches are spread over them. 'any' is accepted as a source but not as a target.
    const Case cases[] = {
        {R"([{"op":"replace","path":"/transitions/3/to","value":"jump"}])", "/transitions/3/to", "unknown state 'jump'"},
        {R"([{"op":"replace","path":"/transitions/2/from","value":"nowhere"}])", "/transitions/2/from", "unknown state"},
        {R"([{"op":"replace","path":"/transitions/2/to","value":"any"}])", "/transitions/2/to", "unknown state 'any'"},
        {R"([{"op":"replace","path":"/transitions/2/conditions/0/param","value":"speed"}])",
         "/transitions/2/conditions/0/param", "unknown parameter 'speed'"},
        {R"([{"op":"replace","path":"/transitions/2/conditions/0/mode","value":"greater"}])",
         "/transitions/2/conditions/0/mode", "does not apply to bool"},
        {R"([{"op":"replace","path":"/transitions/0/conditions/0/mode","value":"true"}])",
         "/transitions/0/conditions/0/mode", "does not apply to trigger"},
        {R"([{"op":"replace","path":"/transitions/1/conditions/0/mode","value":"trigger"}])",
         "/transitions/1/conditions/0/mode", "does not apply to int"},
        {R"([{"op":"replace","path":"/transitions/1/conditions/0/mode","value":"above"}])",
         "/transitions/1/conditions/0/mode", "unknown condition mode"},
        {R"([{"op":"remove","path":"/transitions/1/conditions/0/value"}])", "/transitions/1/conditions/0/value",
         "needs a 'value'"},
        {R"([{"op":"replace","path":"/transitions/1/conditions/0/mode","value":"equals"},
             {"op":"replace","path":"/transitions/1/conditions/0/value","value":1.5}])",
         "/transitions/1/conditions/0/value", "must be an integer"},
        {R"([{"op":"add","path":"/transitions/2/conditions/0/value","value":1}])",
         "/transitions/2/conditions/0/value", "takes no 'value'"},
        {R"([{"op":"add","path":"/transitions/6/exittime","value":1}])", "/transitions/6/exittime",
         "unknown field 'exittime'"},
        {R"([{"op":"replace","path":"/transitions/6/exitTime","value":-1}])", "/transitions/6/exitTime", ">= 0"},
        {R"([{"op":"remove","path":"/default"}])", "/default", "missing 'default'"},
        {R"([{"op":"replace","path":"/default","value":"sleep"}])", "/default", "unknown state 'sleep'"},
        {R"([{"op":"add","path":"/states/-","value":{"name":"walk","clip":"t/x"}}])", "/states/5/name",
         "duplicate state 'walk'"},
        {R"([{"op":"add","path":"/parameters/-","value":{"name":"atk","type":"bool"}}])", "/parameters/4/name",
         "duplicate parameter 'atk'"},
        {R"([{"op":"replace","path":"/parameters/0/type","value":"float"}])", "/parameters/0/type",
         "unknown parameter type 'float'"},
        {R"([{"op":"replace","path":"/parameters/3/default","value":true}])", "/parameters/3/default",
         "must be an integer"},
        {R"([{"op":"add","path":"/parameters/0/default","value":1}])", "/parameters/0/default",
         "must be true or false"},
        {R"([{"op":"remove","path":"/parameters/1/name"}])", "/parameters/1/name", "missing 'name'"},
        {R"([{"op":"replace","path":"/states/2/length","value":0}])", "/states/2/length", "must be > 0"},
        {R"([{"op":"replace","path":"/states/3/speed","value":"fast"}])", "/states/3/speed", "must be a number"},
        {R"([{"op":"replace","path":"/states/0/loop","value":"yes"}])", "/states/0/loop", "true or false"},
        {R"([{"op":"remove","path":"/states/1/clip"}])", "/states/1/clip", "missing 'clip'"},
        {R"([{"op":"add","path":"/states/1/behaviours","value":[{"str":"bite"}]}])", "/states/1/behaviours/0",
         "string 'type'"},
        {R"([{"op":"replace","path":"/states","value":[]}])", "/states", "at least one state"},
        {R"([{"op":"replace","path":"/transitions","value":{}}])", "/transitions", "must be an array"},
        {R"([{"op":"replace","path":"/transitions/4/conditions/0","value":"moving"}])",
         "/transitions/4/conditions/0", "must be an object"},
    };
    const json base = json::parse(kTestGraph);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        DataError error;
        // patch() returns a changed copy, so base stays valid and no row sees another's damage. A
        // replace or remove whose path does not exist would throw before reaching the parser.
        EXPECT_EQ(parseGraph(base.patch(json::parse(c.patch)), error), nullptr);
        EXPECT_EQ(error.pointer, c.pointer);
        EXPECT_NE(error.message.find(c.fragment), std::string::npos) << error.message;
    }

    DataError error;
    EXPECT_EQ(parseGraph(json::array(), error), nullptr);
    EXPECT_EQ(error.pointer, "");
    EXPECT_NE(error.message.find("must be an object"), std::string::npos);
}

TEST_F(AnimGraphTest, FirstUpdateEntersTheDefaultStateAndEveryEntryIsReported) {
    EXPECT_EQ(g.currentStateName(), "idle");
    // The default state is current from the start but not yet entered: update() records entries,
    // construction does not.
    EXPECT_TRUE(g.enteredStates().empty());
    g.update(0.125f);
    EXPECT_EQ(enteredNames(g), (std::vector<std::string>{"idle"}));
    EXPECT_FLOAT_EQ(g.stateTime(), 0.125f);

    // Re-entry through an "any" transition that may target itself is reported each time.
    g.setTrigger("hit");
    g.update(0.125f);
    // The update before used up hit, so this one just holds hurt; the second entry needs a new
    // setTrigger().
    g.update(0.125f);
    g.setTrigger("hit");
    g.update(0.125f);
    EXPECT_EQ(enteredNames(g), (std::vector<std::string>{"hurt", "hurt"}));
    // hurt had reached 0.25 s when it was re-entered, which restarted its clock. The update that
    // takes a transition adds no time to the new state, unlike the very first update, which enters
    // idle and also advances it to 0.125.
    EXPECT_EQ(g.stateTime(), 0.0f);

    // Without canTransitionToSelf the "any" transition fires once and then holds.
    g.setInteger("mood", 3);
    // mood stays at 3, so 3 > 2 holds in all five updates, and sulk is left only when mood is
    // below 1. The single entry shows that a condition that stays true does not restart the state.
    for (int i = 0; i < 5; ++i) g.update(0.125f);
    EXPECT_EQ(enteredNames(g), (std::vector<std::string>{"sulk"}));
    EXPECT_EQ(g.currentStateName(), "sulk");
}

TEST_F(AnimGraphTest, TriggerFiresOnceAndIsConsumedOnlyByTheTransitionThatReadsIt) {
    g.update(0.125f);
    g.clearEntered();
    g.setTrigger("atk");
    g.update(0.125f);
    EXPECT_EQ(g.currentStateName(), "attack");
    // getBool() can also read a trigger: true while it is pending, false once a transition has
    // used it.
    EXPECT_FALSE(g.getBool("atk"));
    EXPECT_EQ(g.crossfadeDuration(), 0.1f);
    EXPECT_EQ(g.previousState(), g.asset().stateIndex("idle"));
    // An update advances the clock first and then tests the transitions. attack lasts 0.5 s, so
    // steps of 0.125 take it through 0.25, 0.5 and 0.75 to exitTime 1 on the fourth.
    EXPECT_EQ(stepUntil(g, "idle"), 4);
    for (int i = 0; i < 8; ++i) g.update(0.125f);
    EXPECT_EQ(enteredNames(g), (std::vector<std::string>{"attack", "idle"}));

    // Set while attacking, where nothing reads it: it waits, then fires from idle.
    g.setTrigger("atk");
    g.update(0.125f);
    EXPECT_EQ(g.currentStateName(), "attack");
    g.setTrigger("atk");
    EXPECT_EQ(stepUntil(g, "idle"), 4);
    // The update that returned to idle had spent its one transition, so atk is still pending and
    // idle can act on it only in the next update.
    EXPECT_TRUE(g.getBool("atk"));
    g.update(0.125f);
    EXPECT_EQ(g.currentStateName(), "attack");
    EXPECT_FALSE(g.getBool("atk"));

    // resetTrigger withdraws a pending trigger.
    stepUntil(g, "idle");
    g.setTrigger("atk");
    g.resetTrigger("atk");
    g.update(0.125f);
    EXPECT_EQ(g.currentStateName(), "idle");
}

TEST_F(AnimGraphTest, AnyTransitionsWinAndAtMostOneTransitionFiresPerUpdate) {
    g.update(0.125f);
    g.clearEntered();
    // Three transitions are ready at once: hit drives an any transition, moving and atk drive
    // idle's own. The any list is tried first, so hurt wins.
    g.setBool("moving", true);
    g.setTrigger("atk");
    g.setTrigger("hit");
    g.update(0.125f);
    EXPECT_EQ(enteredNames(g), (std::vector<std::string>{"hurt"}));
    EXPECT_FALSE(g.getBool("hit"));
    EXPECT_TRUE(g.getBool("atk"));  // not read by the fired transition

    // hurt → idle at exit time, then idle's own transitions in file order:
    // walk (moving) is listed before attack, so atk keeps waiting.
    EXPECT_EQ(stepUntil(g, "idle"), 4);  // speed 2, length 1: exit after 0.5 s
    g.update(0.125f);
    EXPECT_EQ(g.currentStateName(), "walk");
    // walk's first transition needs moving to be false, so the second one, which reads atk, is
    // taken.
    g.update(0.125f);
    EXPECT_EQ(g.currentStateName(), "attack");
    EXPECT_EQ(enteredNames(g), (std::vector<std::string>{"idle", "walk", "attack"}));
}

TEST_F(AnimGraphTest, ExitTimeFollowsLengthAndSpeed) {
    g.update(0.125f);
    g.setTrigger("atk");
    g.update(0.125f);
    ASSERT_EQ(g.currentStateName(), "attack");
    for (int i = 0; i < 3; ++i) g.update(0.125f);
    EXPECT_EQ(g.currentStateName(), "attack");
    EXPECT_FLOAT_EQ(g.normalizedTime(), 0.75f);
    EXPECT_FLOAT_EQ(g.stateTime(), 0.375f);
    EXPECT_FLOAT_EQ(g.clipPhase(), 0.75f);
    g.update(0.125f);
    EXPECT_EQ(g.currentStateName(), "idle");

    // A long frame that overshoots still leaves at the first evaluation after reaching it.
    g.setTrigger("hit");
    g.update(0.125f);
    ASSERT_EQ(g.currentStateName(), "hurt");
    g.update(0.25f);
    EXPECT_EQ(g.currentStateName(), "hurt");  // normalized 0.5 at speed 2
    // Adds 2 s at speed 2, or four plays, to the 0.5 already done. 4.5 is far past exitTime 1, yet
    // a single transition is taken and idle starts at 0, with none of the excess carried over.
    g.update(2.0f);
    EXPECT_EQ(g.currentStateName(), "idle");

    // Looping clips wrap their phase; the unwrapped time keeps counting plays.
    for (int i = 0; i < 10; ++i) g.update(0.125f);
    EXPECT_FLOAT_EQ(g.normalizedTime(), 1.25f);
    EXPECT_FLOAT_EQ(g.clipPhase(), 0.25f);
}

// Each row compares n with the 2 in the condition. Trying 2 itself shows that greater and less are
// strict.
TEST(AnimGraphConditions, IntegerAndBoolModes) {
    struct Case {
        const char* mode;
        int value;
        bool fires;
    };
    const Case cases[] = {
        {"equals", 2, true},     {"equals", 3, false},   {"notEquals", 3, true}, {"notEquals", 2, false},
        {"greater", 3, true},    {"greater", 2, false},  {"less", 1, true},      {"less", 2, false},
        {"less", -5, true},      {"greater", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.value));
        json j = json::parse(R"({"parameters":[{"name":"n","type":"int"}],
            "states":[{"name":"a","clip":"a"},{"name":"b","clip":"b"}], "default":"a",
            "transitions":[{"from":"a","to":"b","conditions":[{"param":"n","value":2}]}]})");
        // The graph text leaves mode out, so it has to be filled in before parsing.
        j["transitions"][0]["conditions"][0]["mode"] = c.mode;
        AnimGraphInstance g(parseOrFail(j));
        g.setInteger("n", c.value);
        EXPECT_EQ(g.getInteger("n"), c.value);
        // One update is enough: it enters a and, in the same call, takes the transition to b if
        // the condition holds.
        g.update(0.1f);
        EXPECT_EQ(g.currentStateName(), c.fires ? "b" : "a");
    }

    AnimGraphInstance g(parseOrFail(json::parse(kTestGraph)));
    const int moving = g.parameterIndex("moving");
    g.update(0.125f);
    g.setBool(moving, true);
    g.update(0.125f);
    EXPECT_EQ(g.currentStateName(), "walk");
    g.update(0.125f);
    EXPECT_EQ(g.currentStateName(), "walk");  // bools are not consumed
    g.setBool(moving, false);
    g.update(0.125f);
    EXPECT_EQ(g.currentStateName(), "idle");
}

// A few values live in the instance, many elsewhere: either way each parameter keeps its
// own default and value, and the last one drives its transition.
TEST(AnimGraphParameters, EveryParameterKeepsItsOwnValueHoweverManyTheGraphHas) {
    for (int count : {1, 8, 9, 20}) {
        SCOPED_TRACE(std::to_string(count) + " parameters");
        json j = json::parse(R"({"states":[{"name":"a","clip":"a"},{"name":"b","clip":"b"}], "default":"a"})");
        for (int i = 0; i < count; ++i)
            j["parameters"].push_back({{"name", "p" + std::to_string(i)}, {"type", "int"}, {"default", 100 + i}});
        const std::string last = "p" + std::to_string(count - 1);
        j["transitions"] = json::parse(R"([{"from":"a","to":"b","conditions":[{"mode":"equals","value":7}]}])");
        j["transitions"][0]["conditions"][0]["param"] = last;
        AnimGraphInstance g(parseOrFail(j));
        for (int i = 0; i < count; ++i) EXPECT_EQ(g.getInteger("p" + std::to_string(i)), 100 + i);
        for (int i = 0; i < count; ++i) g.setInteger("p" + std::to_string(i), i * 3);
        for (int i = 0; i < count; ++i) EXPECT_EQ(g.getInteger("p" + std::to_string(i)), i * 3);
        g.update(0.1f);
        EXPECT_EQ(g.currentStateName(), "a");
        g.setInteger(last, 7);
        g.update(0.1f);
        EXPECT_EQ(g.currentStateName(), "b");
    }
}

// Six rejected calls leave three warnings: one for both uses of runing, one for moving set as an
// int, and one more among mood, -1 and 99. A rejected call returns false and changes no value, so
// moving stays false and mood stays 0.
TEST(AnimGraphParameters, UnknownOrMistypedSetsAreIgnoredAndRecordedOnce) {
    AnimGraphInstance g(parseOrFail(json::parse(kTestGraph)));
    EXPECT_FALSE(g.setBool("runing", true));
    EXPECT_FALSE(g.setBool("runing", true));
    EXPECT_FALSE(g.setInteger("moving", 1));
    EXPECT_FALSE(g.setTrigger("mood"));
    EXPECT_FALSE(g.setBool(-1, true));
    EXPECT_FALSE(g.setInteger(99, 1));
    ASSERT_EQ(g.parameterWarnings().size(), 3u);
    EXPECT_EQ(g.parameterWarnings()[0].parameter, "runing");
    EXPECT_NE(g.parameterWarnings()[0].message.find("unknown parameter"), std::string::npos);
    EXPECT_NE(g.parameterWarnings()[1].message.find("bool parameter 'moving' used as int"), std::string::npos);
    EXPECT_FALSE(g.getBool("moving"));
    EXPECT_EQ(g.getInteger("mood"), 0);
    EXPECT_EQ(g.getInteger("runing"), 0);
    g.update(0.125f);
    EXPECT_EQ(g.currentStateName(), "idle");
}

TEST(AnimGraphAssets, ZombieRunsBitesFallsLiesAndGetsUp) {
    auto asset = parseOrFail(readAsset("zombie.json"));
    ASSERT_TRUE(asset);
    AnimGraphInstance z(asset);
    const float dt = 1.0f / 32;
    z.update(dt);
    EXPECT_EQ(z.currentStateName(), "idle");

    z.setBool("run", true);
    EXPECT_GT(stepUntil(z, "run", dt), 0);
    z.setTrigger("atk");
    // A count of 1 means the trigger acts in the very next update. Where a clip must play out
    // first, the test asks for more than 1, which a timeout's -1 fails as well.
    EXPECT_EQ(stepUntil(z, "attack", dt), 1);
    const State& attack = z.currentStateData();
    EXPECT_EQ(attack.clip, "zombie/bite");
    ASSERT_EQ(attack.behaviours.size(), 1u);
    EXPECT_EQ(attack.behaviours[0].at("type"), "sound");
    EXPECT_EQ(attack.behaviours[0].at("str"), "bite");
    EXPECT_GT(stepUntil(z, "run", dt), 1);  // back to the chase once the bite plays out

    z.setTrigger("die");
    EXPECT_EQ(stepUntil(z, "die", dt), 1);
    for (int i = 0; i < 100; ++i) z.update(dt);
    EXPECT_EQ(z.currentStateName(), "die");  // stays fallen until told
    z.setTrigger("recover");
    EXPECT_EQ(stepUntil(z, "downed", dt), 1);
    EXPECT_EQ(z.currentStateData().clip, "zombie/lie");
    z.setBool("run", false);
    z.setTrigger("stand");
    EXPECT_EQ(stepUntil(z, "standUp", dt), 1);
    EXPECT_GT(stepUntil(z, "idle", dt), 1);

    std::vector<std::string> expected{"idle", "run", "attack", "run", "die", "downed", "standUp", "idle"};
    EXPECT_EQ(enteredNames(z), expected);

    z.setTrigger("dieReal");
    EXPECT_EQ(stepUntil(z, "dieReal", dt), 1);
    // These triggers led out of die and downed earlier. Here they stay set for 100 updates, about
    // 3 s, and dieReal is not left.
    z.setTrigger("stand");
    z.setTrigger("recover");
    for (int i = 0; i < 100; ++i) z.update(dt);
    EXPECT_EQ(z.currentStateName(), "dieReal");
    // Setting an unknown or mistyped parameter would have left a warning, so an empty list shows
    // that zombie.json has each parameter set above, with the right type.
    EXPECT_TRUE(z.parameterWarnings().empty());
}

TEST(AnimGraphAssets, CivilianCowersByFearLevelAndRunsWhenItPasses) {
    auto asset = parseOrFail(readAsset("civilian.json"));
    ASSERT_TRUE(asset);
    AnimGraphInstance c(asset);
    c.update(0.05f);
    EXPECT_EQ(c.currentStateName(), "walk");
    // The levels are out of order on purpose: each step goes straight from one cower state to
    // another, with no walk in between in the final list.
    for (int level : {2, 3, 1}) {
        c.setInteger("afraid", level);
        c.update(0.05f);
        EXPECT_EQ(c.currentStateData().clip, "civilian/cower" + std::to_string(level));
    }
    // The trigger is not lost while afraid is 1. It stays pending, and once afraid is 0 a single
    // update goes from cower1 to run and uses it up.
    c.setTrigger("run");
    c.update(0.05f);
    EXPECT_EQ(c.currentStateName(), "cower1");  // still frightened
    c.setInteger("afraid", 0);
    c.update(0.05f);
    EXPECT_EQ(c.currentStateName(), "run");
    EXPECT_FALSE(c.getBool("run"));
    EXPECT_EQ(enteredNames(c), (std::vector<std::string>{"walk", "cower2", "cower3", "cower1", "run"}));
}
