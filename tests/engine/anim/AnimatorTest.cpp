/*
 * Runs Animator components inside a loaded scene and checks that graph steps reach the state
 * behaviours and the data handed to the renderer. A test writes a graph into the world's assets,
 * loads objects that name it, sets triggers and runs frames. Two small behaviours record the
 * entries they are told about in static containers, which outlive a test and are therefore cleared
 * before the part being measured.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Workers.h"
#include "support/GameWorld.h"

using namespace engine;

namespace {

// A state behaviour that counts the entries it is told about, by its label.
class EntryCounter : public StateBehaviour {
public:
    std::string label;
    static std::map<std::string, int>& counts() {
        static std::map<std::string, int> c;
        return c;
    }
    // Binds the "label" key of the behaviour's JSON to the member, so each state can count under
    // its own name in the shared map.
    static void describe(BehaviourFields& f) { f.field("label", &EntryCounter::label); }
    void onStateEnter(Animator&, int) override { ++counts()[label]; }
};

// Writes down whose state was entered, in the order it is told.
class EntryOrder : public StateBehaviour {
public:
    // The list has no lock. That is enough only because behaviours are told of entries one at a
    // time, even when graphs step on several workers.
    static std::vector<std::string>& seen() {
        static std::vector<std::string> s;
        return s;
    }
    void onStateEnter(Animator& a, int) override { seen().push_back(a.gameObject().name()); }
};

// Runs during static initialization, before main(), so the type names "count" and "order" are
// known by the time a test loads a graph that uses them.
const bool registered = [] {
    BehaviourTypes::registerAs<EntryCounter>("count");
    BehaviourTypes::registerAs<EntryOrder>("order");
    return true;
}();

const char* kGraph = R"({
  "parameters": [{"name": "hit", "type": "trigger"}, {"name": "run", "type": "bool"}],
  "states": [
    {"name": "idle", "clip": "zombie/idle", "loop": true},
    {"name": "bite", "clip": "zombie/bite", "length": 0.5, "behaviours": [{"type": "count", "label": "bite"}]}],
  "default": "idle",
  "transitions": [
    {"from": "any", "to": "bite", "conditions": [{"param": "hit", "mode": "trigger"}], "canTransitionToSelf": true},
    {"from": "bite", "to": "idle", "exitTime": 1}]})";

}  // namespace

TEST(Animator, ATriggerFiresOnceAndEveryEntryReachesTheStatesBehaviour) {
    GameWorld w;
    w.assets.write("anim/test.json", kGraph);
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "Z", "components": [{"type": "Animator", "graph": "test"}]}]})"))
        << w.lastError;
    auto* a = w.engine.find("Z")->getComponent<Animator>();
    ASSERT_TRUE(a->ready());
    EntryCounter::counts().clear();
    w.frames(2);
    EXPECT_EQ(a->currentStateName(), "idle");
    a->setTrigger("hit");
    w.frames(1);
    EXPECT_EQ(a->currentStateName(), "bite");
    EXPECT_EQ(a->clip(), "zombie/bite");
    w.frames(10);  // the trigger was used up: no second entry
    EXPECT_EQ(EntryCounter::counts()["bite"], 1);
    a->setTrigger("hit");  // re-entering the same state counts again
    w.frames(1);
    EXPECT_EQ(EntryCounter::counts()["bite"], 2);
    w.frames(60);
    EXPECT_EQ(a->currentStateName(), "idle");

    // The capture has to exist before the call whose warning it checks. Setting an unknown trigger
    // only logs; it does not stop the test.
    LogCapture capture;
    a->setTrigger("nosuch");
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "nosuch"));
}

TEST(Animator, TheShippedGraphsLoad) {
    for (const char* g : {"zombie", "civilian"}) {
        // A new engine for each graph, so the second load cannot lean on anything the first one
        // left in its engine.
        Engine e(std::string(SHAMBLE_SOURCE_DIR) + "/assets");
        game::registerGame(e);
        EXPECT_NE(e.service<AnimationSystem>().graph(g), nullptr) << g;
    }
}

// Graphs step on several workers, yet behaviours hear of entries one at a time, in the
// animators' order, and every renderer-facing clip matches its own animator's state.
TEST(Animator, ManyAnimatorsOnSeveralWorkersTellTheirBehavioursInListOrder) {
    // The worker count is not tied to this world, so the old value is kept for the call at the
    // end.
    const int before = workerCount();
    setWorkerCount(4);
    GameWorld w;
    w.assets.write("anim/order.json", R"({
      "parameters": [{"name": "hit", "type": "trigger"}],
      "states": [
        {"name": "idle", "clip": "zombie/idle", "loop": true},
        {"name": "bite", "clip": "zombie/bite", "length": 0.5, "behaviours": [{"type": "order"}]}],
      "default": "idle",
      "transitions": [{"from": "idle", "to": "bite", "conditions": [{"param": "hit", "mode": "trigger"}]}]})");
    std::string scene = R"({"objects": [)";
    const int n = 2400;
    for (int i = 0; i < n; ++i)
        scene += std::string(i ? "," : "") + R"({"name": "Z)" + std::to_string(i) +
                 R"(", "components": [{"type": "Animator", "graph": "order"}]})";
    scene += "]}";
    ASSERT_TRUE(w.load("s", scene)) << w.lastError;
    // Lets each graph enter idle first, since bite can be reached only from there.
    w.frames(2);
    std::vector<Animator*> animators;
    std::vector<std::string> expected;
    for (int i = 0; i < n; ++i) {
        auto* a = w.engine.find("Z" + std::to_string(i))->getComponent<Animator>();
        animators.push_back(a);
        // Picks an uneven subset: 0, 3, 6, 7, 9, 12, 14 and so on, 1028 of the 2400. expected is
        // filled in creation order, and the later comparison is not sorted, so a behaviour told
        // out of turn fails it.
        if (i % 3 == 0 || i % 7 == 0) {
            a->setTrigger("hit");
            expected.push_back("Z" + std::to_string(i));
        }
    }
    EntryOrder::seen().clear();
    w.frames(1);
    EXPECT_EQ(EntryOrder::seen(), expected);
    for (int i = 0; i < n; ++i) {
        const Animator& a = *animators[static_cast<size_t>(i)];
        const bool bit = i % 3 == 0 || i % 7 == 0;
        EXPECT_EQ(a.currentStateName(), bit ? "bite" : "idle") << i;
        // The feed holds a clip id rather than a name, so the expected name is converted first.
        // Animators without a trigger are checked too, which would reveal a result written to the
        // wrong one.
        EXPECT_EQ(a.feed().clip, render::clipId(bit ? "zombie/bite" : "zombie/idle")) << i;
        EXPECT_EQ(a.feed().phase, a.phase()) << i;
    }
    setWorkerCount(before);
}
