#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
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
    static void describe(BehaviourFields& f) { f.field("label", &EntryCounter::label); }
    void onStateEnter(Animator&, int) override { ++counts()[label]; }
};

const bool registered = [] {
    BehaviourTypes::registerAs<EntryCounter>("count");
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

    LogCapture capture;
    a->setTrigger("nosuch");
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "nosuch"));
}

TEST(Animator, TheShippedGraphsLoad) {
    for (const char* g : {"zombie", "civilian"}) {
        Engine e(std::string(SHAMBLE_SOURCE_DIR) + "/assets");
        game::registerGame(e);
        EXPECT_NE(e.service<AnimationSystem>().graph(g), nullptr) << g;
    }
}
