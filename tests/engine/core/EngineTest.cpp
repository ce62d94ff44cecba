#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "support/TempAssets.h"

using namespace engine;

namespace {

// Records the order of its hooks into a shared journal.
struct Journal {
    // The list lives as long as the process and Probes of other tests write to it too, so a test
    // that compares it must clear it first.
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
};

// Journals only its first fixed step and first frame step, while the counters go on. The journal
// therefore shows the order of the hooks without growing with the number of frames.
class Probe : public Component {
public:
    int value = 0;
    std::string label;
    // -1 tells "start never ran" apart from a start that saw the default value 0.
    int seenAtStart = -1;
    int fixedSteps = 0, frames = 0;

    // Ties JSON keys to members. A key not listed here makes the load fail, as the 'colour' case
    // below expects, so a new member that data should set needs its line here.
    static void describe(Fields& f) {
        f.field("value", &Probe::value);
        f.field("label", &Probe::label);
    }
    void start() override {
        seenAtStart = value;
        Journal::lines().push_back("start " + label);
    }
    void fixedUpdate() override {
        // The increment stands in the condition so that every step is counted, though only the one
        // that finds 0 is journalled.
        if (fixedSteps++ == 0) Journal::lines().push_back("fixed " + label);
    }
    void update() override {
        if (frames++ == 0) Journal::lines().push_back("update " + label);
    }
};

// Covers the field kinds that need more than a plain copy: references to an object and to a
// component, given as paths, a template given by its resource name, and a list.
class Linker : public Component {
public:
    Ref<GameObject> other;
    Ref<Probe> probe;
    Template spawn;
    std::vector<int> numbers;
    static void describe(Fields& f) {
        f.field("other", &Linker::other);
        f.field("probe", &Linker::probe);
        f.field("spawn", &Linker::spawn);
        f.field("numbers", &Linker::numbers);
    }
};

class SceneListener : public Component {
public:
    std::vector<std::string> loads;
    void onSceneLoaded(const std::string& name) override { loads.push_back(name); }
};

class Timers : public Component {
public:
    std::vector<std::string> events;
    // The text is taken by value because the routine outlives the call. A reference to the
    // caller's temporary string would dangle after the first wait.
    Routine afterSeconds(float s, std::string what) {
        co_await seconds(s);
        events.push_back(what);
    }
    // Counts frames, not time, so it goes on while the time scale is 0. With n = 0 it never waits
    // and records its event during the start itself.
    Routine afterFrames(int n, std::string what) {
        for (int i = 0; i < n; ++i) co_await nextFrame();
        events.push_back(what);
    }
    // Awaiting another routine holds this one until the inner one has ended, so "inner done" must
    // come before "outer ends".
    Routine nested() {
        events.push_back("outer begins");
        co_await afterSeconds(0.5f, "inner done");
        events.push_back("outer ends");
    }
};

struct Registered {
    Registered() {
        ComponentType::registerAs<Probe>("Probe");
        ComponentType::registerAs<Linker>("Linker");
        ComponentType::registerAs<SceneListener>("SceneListener");
        ComponentType::registerAs<Timers>("Timers");
    }
};
// Being a namespace-scope object, it registers the types before any test body runs. Without it the
// JSON below would fail with an unknown component type.
const Registered registered;

void frames(Engine& e, int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) e.tick(dt);
}

}  // namespace

TEST(EngineObjects, CreationStepSeesTheSpawnersFieldsAndPrecedesFirstSteps) {
    TempAssets assets;
    assets.resource("probe", R"({"name": "P", "components": [{"type": "Probe", "value": 1, "label": "t"}]})");
    Engine e(assets.root());
    Journal::lines().clear();
    Template t = e.resources().load("probe");
    ASSERT_TRUE(t);
    GameObject* o = e.instantiate(t, {1, 2, 3}, Quat::identity());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->position(), (Vec3{1, 2, 3}));
    auto* p = o->getComponent<Probe>();
    p->value = 42;  // the spawner's write, before the copy's first tick
    p->label = "copy";
    // At 50 fixed steps a second one falls due every 0.02 s. One frame brings the clock to about
    // 0.017 s and two to about 0.033 s, so the first fixed step belongs to the second frame and
    // three frames are enough to see all hooks.
    frames(e, 3);
    EXPECT_EQ(p->seenAtStart, 42);
    // Start comes first; the first frame of 1/60 s holds no fixed step, so the frame step follows, then the fixed one.
    EXPECT_EQ(Journal::lines(), (std::vector<std::string>{"start copy", "update copy", "fixed copy"}));
    // The stored template is untouched by the copy's changes.
    GameObject* second = e.instantiate(t, {}, Quat::identity());
    EXPECT_EQ(second->getComponent<Probe>()->value, 1);
}

// Removal is a request that the tick carries out. References turn false by themselves then, but
// the plain C++ references to parent and child dangle and must not be used after that tick.
TEST(EngineObjects, RemovedReferencesTestFalseAndRemovalWaitsForTheFrameEnd) {
    Engine e;
    GameObject& parent = e.createObject("parent");
    GameObject& child = e.createObject("child", &parent);
    auto& probe = child.addComponent<Probe>();
    Ref<GameObject> rp = parent.ref();
    Ref<Probe> rc(&probe);
    e.remove(parent);
    EXPECT_TRUE(rp);  // still there until the end of the frame
    e.tick(1.0f / 60);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rc);  // children go with their parent
    EXPECT_TRUE(rp == nullptr);
    EXPECT_EQ(e.objectCount(), 0u);

    GameObject& later = e.createObject("later");
    Ref<GameObject> rl = later.ref();
    e.removeAfter(later, 0.5f);
    // 29 frames make about 0.483 s and 31 about 0.517 s. Checking one frame on either side of the
    // exact 30 keeps float rounding from deciding the result.
    frames(e, 29);
    EXPECT_TRUE(rl);
    frames(e, 2);
    EXPECT_FALSE(rl);
}

TEST(EngineObjects, TagSearchFindsActiveObjectsOnlyInCreationOrder) {
    Engine e;
    GameObject& a = e.createObject("a");
    GameObject& b = e.createObject("b");
    GameObject& c = e.createObject("c");
    GameObject& hiddenParent = e.createObject("hidden");
    // Its own active flag is never touched. It drops out of the search only because its parent is
    // inactive, and comes back when the parent does.
    GameObject& d = e.createObject("d", &hiddenParent);
    for (GameObject* o : {&c, &a, &b, &d}) o->setTag("zombie");  // tagged out of order
    b.setActive(false);
    hiddenParent.setActive(false);
    std::vector<GameObject*> found = e.findWithTag("zombie");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], &a);
    EXPECT_EQ(found[1], &c);
    hiddenParent.setActive(true);
    // a, c and d; b is still switched off by its own flag.
    EXPECT_EQ(e.findWithTag("zombie").size(), 3u);
    EXPECT_EQ(e.find("b"), nullptr);  // name search is for active objects too
    EXPECT_EQ(e.find("a"), &a);
}

TEST(EngineObjects, TransformsComposeThroughTheParentChain) {
    Engine e;
    GameObject& p = e.createObject("p");
    p.setLocalPosition({10, 0, 0});
    p.setLocalRotation(Quat::axisAngle(Vec3::up(), 3.14159265f / 2));
    p.setLocalScale({2, 2, 2});
    GameObject& c = e.createObject("c", &p);
    c.setLocalPosition({0, 0, 1});
    // The parent's scale applies first, then its rotation, then its position: (0, 0, 1) becomes
    // (0, 0, 2), the quarter turn about up takes that to (2, 0, 0), and adding (10, 0, 0) gives
    // (12, 0, 0).
    Vec3 w = c.position();
    EXPECT_NEAR(w.x, 12, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);
    c.setParent(nullptr, true);  // keeps its world pose
    EXPECT_NEAR(c.position().x, 12, 1e-4);
    // With no parent left to supply it, the factor 2 has to move into the object's own scale.
    EXPECT_NEAR(c.localScale().x, 2, 1e-4);
}

TEST(EngineTime, SpeedZeroFreezesFixedStepsAndTimedWaitsButNotFrameWaits) {
    Engine e;
    GameObject& o = e.createObject("o");
    auto& probe = o.addComponent<Probe>();
    auto& timers = o.addComponent<Timers>();
    timers.startRoutine(timers.afterSeconds(0.5f, "half second"));
    timers.startRoutine(timers.afterFrames(3, "three frames"));
    e.tick(1.0f / 60);
    int fixedBefore = probe.fixedSteps;
    e.setTimeScale(0);
    // Two seconds of real frames, four times the timed wait. Only the frame-counting routine may
    // finish here, since the scaled clock stands still.
    frames(e, 120);
    EXPECT_EQ(probe.fixedSteps, fixedBefore);
    EXPECT_EQ(timers.events, std::vector<std::string>{"three frames"});
    EXPECT_EQ(e.time().time, e.time().frameTime);
    e.setTimeScale(1);
    // The first frame and these 35 add up to 36/60 = 0.6 s of scaled time, past the half second.
    // The 35 alone hold about 29 fixed steps, well over the 20 asked for below.
    frames(e, 35);
    EXPECT_EQ(timers.events, (std::vector<std::string>{"three frames", "half second"}));
    EXPECT_GT(probe.fixedSteps, fixedBefore + 20);
}

TEST(EngineTime, FixedStepsFollowTheScaledClock) {
    Engine e;
    GameObject& o = e.createObject("o");
    auto& probe = o.addComponent<Probe>();
    frames(e, 60);  // one second at 50 fixed steps per second
    EXPECT_NEAR(probe.fixedSteps, 50, 1);
    e.setTimeScale(2);
    // 60 frames at double speed are 2 s of scaled time, so 100 more fixed steps on top of the
    // first 50, and a clock of 1 + 2 = 3 s. The tolerances allow for a step falling just across a
    // frame boundary.
    frames(e, 60);
    EXPECT_NEAR(probe.fixedSteps, 150, 2);
    EXPECT_NEAR(e.time().frameTime, 3.0, 1e-3);
}

TEST(EngineRoutines, SeveralRunAtOnceNestAndEndWithTheirObject) {
    Engine e;
    GameObject& o = e.createObject("o");
    auto& t = o.addComponent<Timers>();
    t.startRoutine(t.nested());
    t.startRoutine(t.afterSeconds(0.25f, "quarter"));
    EXPECT_EQ(t.events, std::vector<std::string>{"outer begins"});  // runs at once to its first wait
    // About 0.67 s, enough for the 0.25 s wait and the 0.5 s inner one. The quarter was started
    // second but is due first, so events follow the due time and not the order of starting.
    frames(e, 40);
    EXPECT_EQ(t.events, (std::vector<std::string>{"outer begins", "quarter", "inner done", "outer ends"}));

    t.startRoutine(t.afterSeconds(1.0f, "never"));
    // Just the new one: the two routines that ran to their end are no longer counted.
    EXPECT_EQ(e.routineCount(), 1u);
    e.remove(o);
    // About 1.33 s, longer than the wait, so a surviving routine would have resumed by now. The
    // component is gone with its object after the first of these frames, which leaves only the
    // engine to ask.
    frames(e, 80);
    EXPECT_EQ(e.routineCount(), 0u);
}

TEST(EngineScenes, LoadReplacesAllButKeptObjectsAndNotifies) {
    TempAssets assets;
    assets.scene("one", R"({"objects": [{"name": "A"}, {"name": "Keeper", "components": [{"type": "SceneListener"}]}]})");
    assets.scene("two", R"({"objects": [{"name": "B", "children": [{"name": "B1"}]}]})");
    Engine e(assets.root());
    std::string err;
    ASSERT_TRUE(e.scenes().loadSceneNow("one", err)) << err;
    GameObject* keeper = e.find("Keeper");
    ASSERT_NE(keeper, nullptr);
    e.keepAlive(*keeper);
    std::vector<std::string> heard;
    // Added after scene "one" is in place, so it hears of "two" alone. The Keeper's own list is
    // likewise expected to lack "one", the load that created it.
    e.addSceneLoadedListener([&](const std::string& n) { heard.push_back(n); });
    e.tick(1.0f / 60);
    e.scenes().loadScene("two");
    EXPECT_NE(e.find("A"), nullptr);  // the load waits for the end of the frame
    e.tick(1.0f / 60);
    EXPECT_EQ(e.find("A"), nullptr);
    EXPECT_NE(e.find("B"), nullptr);
    EXPECT_NE(e.findByPath("/B/B1"), nullptr);
    EXPECT_EQ(e.find("Keeper"), keeper);
    EXPECT_EQ(keeper->getComponent<SceneListener>()->loads, std::vector<std::string>{"two"});
    EXPECT_EQ(heard, std::vector<std::string>{"two"});
    EXPECT_EQ(e.scenes().activeScene(), "two");
}

TEST(EngineScenes, BackgroundLoadReportsProgressAndWaitsForActivation) {
    TempAssets assets;
    for (int i = 0; i < 4; ++i) assets.resource("t" + std::to_string(i), R"({"name": "T"})");
    assets.scene("boot", R"({"objects": [{"name": "Boot"}]})");
    assets.scene("menu", R"({"objects": [{"template": "t0"}, {"template": "t1"}, {"template": "t2"}, {"template": "t3"}]})");
    Engine e(assets.root());
    e.scenes().setBuildList({"boot", "menu"});
    std::string err;
    ASSERT_TRUE(e.scenes().loadSceneNow("boot", err)) << err;
    // The number is an index into the build list set above: 0 is "boot", 1 is "menu".
    auto load = e.scenes().loadSceneAsync(1);
    // Must be set before the next tick, or the load could finish and replace the scene before the
    // waiting state is seen.
    load->allowSceneActivation = false;
    float last = -1;
    // The bound of 20 ticks makes a stalled load fail the check after the loop instead of hanging
    // the test. Progress may pause between ticks but must not go back.
    for (int i = 0; i < 20 && load->progress() < 0.9f; ++i) {
        e.tick(1.0f / 60);
        EXPECT_GE(load->progress(), last);
        last = load->progress();
    }
    // 0.9 is where progress rests while everything is loaded but activation is withheld. The five
    // further frames show that time alone does not push it on.
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    frames(e, 5);
    EXPECT_FALSE(load->isDone());
    EXPECT_NE(e.find("Boot"), nullptr);
    load->allowSceneActivation = true;
    e.tick(1.0f / 60);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(e.find("Boot"), nullptr);
    EXPECT_EQ(e.findWithTag("").size(), 4u);
}

// The background load reads every text of a scene as a possible template path
// before the scene is built: a text the system would refuse as a file name (too
// long, or naming no folder on the way) is just text.
TEST(EngineScenes, BackgroundLoadTakesTextsNoFileNameCouldHold) {
    TempAssets assets;
    assets.resource("t", R"({"name": "T"})");
    const std::string cases[] = {
        std::string(255, 'a'),
        std::string(256, 'b'),
        std::string(267, 'c'),
        std::string(5000, 'd'),
        "dir/" + std::string(300, 'e'),
        std::string(300, 'f') + "/t",
        "t/" + std::string(10, 'g'),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 12) + "... (" + std::to_string(text.size()) + ")");
        nlohmann::json scene = {{"objects", {{{"template", "t"}}, {{"name", "P"}, {"components", {{{"type", "Probe"}, {"label", text}}}}}}}};
        assets.scene("long", scene.dump());
        Engine e(assets.root());
        EXPECT_FALSE(e.resources().exists(text));
        auto load = e.scenes().loadSceneAsync("long");
        for (int i = 0; i < 10 && !load->isDone(); ++i) e.tick(1.0f / 60);
        ASSERT_TRUE(load->isDone());
        ASSERT_NE(e.find("P"), nullptr);
        EXPECT_EQ(e.find("P")->getComponent<Probe>()->label, text);
        EXPECT_NE(e.find("T"), nullptr);
        // Asked for as a template, it is one that does not exist.
        std::string err;
        EXPECT_FALSE(e.resources().load(text, err));
        EXPECT_NE(err.find("no resource"), std::string::npos) << err;
    }
}

TEST(EngineData, ReferencesResolveByPathWithinTheirFile) {
    TempAssets assets;
    // In a resource a leading slash starts at the template's own root, so "/Body" is the child of
    // Unit, and "." is the object that holds the component. In the scene below, the first name
    // after the slash is a top-level object, as in "/Hud/Text".
    assets.resource("unit", R"({"name": "Unit", "components": [
        {"type": "Probe", "value": 3},
        {"type": "Linker", "other": "/Body", "probe": ".", "numbers": [1, 2, 3]}],
      "children": [{"name": "Body"}]})");
    assets.scene("s", R"({"objects": [
        {"name": "Hud", "children": [{"name": "Text"}]},
        {"name": "Spawner", "components": [{"type": "Linker", "other": "/Hud/Text", "spawn": "unit"}]}]})");
    Engine e(assets.root());
    std::string err;
    ASSERT_TRUE(e.scenes().loadSceneNow("s", err)) << err;
    auto* spawner = e.find("Spawner")->getComponent<Linker>();
    EXPECT_EQ(spawner->other.get(), e.findByPath("/Hud/Text"));
    ASSERT_TRUE(spawner->spawn);
    GameObject* u = e.instantiate(spawner->spawn, {}, {});
    auto* l = u->getComponent<Linker>();
    EXPECT_EQ(l->other.get(), u->findChild("Body"));
    EXPECT_EQ(l->probe.get(), u->getComponent<Probe>());
    EXPECT_EQ(l->numbers, (std::vector<int>{1, 2, 3}));
    GameObject* u2 = e.instantiate(spawner->spawn, {}, {});
    EXPECT_EQ(u2->getComponent<Linker>()->other.get(), u2->findChild("Body"));  // each copy its own
}

TEST(EngineData, MalformedFilesFailWithOneErrorNamingFileLineAndField) {
    TempAssets assets;
    struct Case {
        const char* text;
        // Counted from 1 in the text itself, so the \n marks in a case decide it. In the first
        // case the wrong value stands after three of them, hence 4. Moving a line break means
        // changing this number.
        int line;
        const char* fragment;
    } cases[] = {
        {"{\"objects\": [\n  {\"name\": \"A\",\n   \"components\": [{\"type\": \"Probe\",\n     \"value\": \"x\"}]}]}", 4,
         "field 'value' of Probe: expected a whole number"},
        {"{\"objects\": [\n  {\"name\": \"A\", \"components\": [\n    {\"type\": \"Nope\"}]}]}", 3,
         "unknown component type 'Nope'"},
        {"{\"objects\": [\n  {\"name\": \"A\",\n   \"components\": [{\"type\": \"Probe\", \"colour\": 1}]}]}", 3,
         "Probe has no field 'colour'"},
        {"{\"objects\": [\n  {\"name\": \"A\",\n   \"components\": [{\"type\": \"Linker\",\n \"other\": \"/Missing\"}]}]}", 4,
         "field 'Linker.other': no object at '/Missing'"},
        {"{\"objects\": [\n  {\"name\": \"A\",\n   \"position\": [1, 2]}]}", 3, "position: expected [x, y, z]"},
        // Out of range is refused before any conversion, not wrapped or turned into infinity.
        {"{\"objects\": [\n  {\"name\": \"A\",\n   \"components\": [{\"type\": \"Probe\",\n     \"value\": 1e308}]}]}", 4,
         "field 'value' of Probe: expected a whole number from -2147483648 to 2147483647"},
        {"{\"objects\": [\n  {\"name\": \"A\",\n   \"components\": [{\"type\": \"Probe\",\n     \"value\": 18446744073709551615}]}]}", 4,
         "field 'value' of Probe: expected a whole number from"},
        {"{\"objects\": [\n  {\"name\": \"A\",\n   \"position\": [1e39, 0, 0]}]}", 3, "position: expected [x, y, z] of finite numbers"},
        {"{\"objects\": [\n  {\"name\": \"A\",\n   \"scale\": -1e39}]}", 3, "scale: expected [x, y, z]"},
        {"{\"objects\": [\n  {\"template\": \"absent\"}]}", 2, "no resource 'absent'"},
        {"{\"objects\": [\n  {\"name\": \"A\",,}]}", 2, "not valid JSON"},
        {"{\"objects\": [\n  {\"name\": \"A\",\n   \"position\": [2e781, 0, 0]}]}", 3, "not valid JSON: number overflow"},
    };
    Engine e(assets.root());
    std::string err;
    // Gives the failing loads something to leave untouched. Its single object is also the count of
    // 1 checked after every case.
    assets.scene("good", R"({"objects": [{"name": "Old"}]})");
    ASSERT_TRUE(e.scenes().loadSceneNow("good", err));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // One name is rewritten for every case, so the scene must be read afresh at each load; a
        // remembered result would give the previous case's message.
        assets.scene("bad", c.text);
        err.clear();
        EXPECT_FALSE(e.scenes().loadSceneNow("bad", err));
        EXPECT_NE(err.find("bad.json:" + std::to_string(c.line) + ":"), std::string::npos) << err;
        EXPECT_NE(err.find(c.fragment), std::string::npos) << err;
        EXPECT_NE(e.find("Old"), nullptr);  // the old scene stays whole
        EXPECT_EQ(e.objectCount(), 1u);     // and nothing of the failed one is left behind
    }
    // A faulty template fails its load with the same kind of message.
    assets.resource("broken", "{\"name\": \"B\",\n \"components\": [{\"type\": \"Probe\", \"value\": 1.5}]}");
    // Template loads have no error parameter. They return an empty template and report through the
    // log, so the message has to be captured there.
    LogCapture capture;
    EXPECT_FALSE(e.resources().load("broken"));
    EXPECT_TRUE(capture.contains(LogLevel::Error, "broken.json:2:")) << (capture.entries().empty() ? "" : capture.entries()[0].message);
    EXPECT_FALSE(e.resources().load("../escape"));
}

// Each case fails its load with one error naming the file and the field, and
// none overflows the stack (the chain is far deeper than the cap).
TEST(EngineData, TemplatesThatIncludeThemselvesAndDeepNestingFailWithOneError) {
    TempAssets assets;
    assets.resource("self", R"({"name": "S", "children": [{"name": "Arm"}, {"template": "self"}]})");
    assets.resource("a", R"({"name": "A", "children": [{"template": "b"}]})");
    assets.resource("b", R"({"name": "B", "children": [{"template": "a"}]})");
    // The first loop opens levels without closing them and the second closes them all; the last
    // brace ends Top. With deep = 1 the text would be {"name": "Top", "children": [{"name":
    // "N"}]}.
    std::string chain = R"({"name": "Top")";
    const int deep = 30000;
    for (int i = 0; i < deep; ++i) chain += R"(, "children": [{"name": "N")";
    for (int i = 0; i < deep; ++i) chain += "}]";
    chain += "}";
    assets.resource("chain", chain);
    struct Case {
        const char* path;
        // All of these must occur in the same message. For a and b it names the place of the
        // include in both files and then the full circle of names.
        std::vector<const char*> fragments;
    } cases[] = {
        {"self", {"self.json:1: /children/1/template: templates include themselves: 'self' -> 'self'"}},
        {"a", {"a.json:1: /children/0/template: ", "b.json:1: /children/0/template: ",
               "templates include themselves: 'a' -> 'b' -> 'a'"}},
        {"chain", {"chain.json:1: /children/0/children/0/", "objects nested deeper than 256 levels"}},
    };
    Engine e(assets.root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new capture for each case, so that the count of 1 covers this template's three loads
        // and nothing earlier.
        LogCapture capture;
        for (int spawn = 0; spawn < 3; ++spawn) EXPECT_FALSE(e.resources().load(c.path));
        ASSERT_EQ(capture.count(LogLevel::Error), 1) << "a failed template is logged once, not at every spawn";
        for (const char* fragment : c.fragments)
            EXPECT_NE(capture.entries()[0].message.find(fragment), std::string::npos) << capture.entries()[0].message;
        EXPECT_EQ(e.objectCount(), 0u);
    }
    // A scene that includes one of them fails the same way, leaving nothing behind.
    assets.scene("s", R"({"objects": [{"name": "Keep"}, {"template": "self"}]})");
    std::string err;
    EXPECT_FALSE(e.scenes().loadSceneNow("s", err));
    EXPECT_NE(err.find("s.json:1: /objects/1/template: "), std::string::npos) << err;
    EXPECT_NE(err.find("'self' -> 'self'"), std::string::npos) << err;
    // Not even "Keep", which is valid and stands before the faulty entry, may remain.
    EXPECT_EQ(e.objectCount(), 0u);
}

TEST(EngineData, CopiesOfLiveObjectsComeFromTheirData) {
    TempAssets assets;
    assets.scene("s", R"({"objects": [{"name": "List", "children": [
        {"name": "Row", "active": false, "components": [{"type": "Probe", "value": 7}]}]}]})");
    Engine e(assets.root());
    std::string err;
    ASSERT_TRUE(e.scenes().loadSceneNow("s", err)) << err;
    // A path reaches the inactive row, which a search by name would pass over.
    GameObject* row = e.findByPath("/List/Row");
    // The copy takes over the row's inactive flag but not its parent: it starts at the top level,
    // placed at the position given here.
    GameObject* copy = e.instantiate(*row, {5, 0, 0}, {});
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->getComponent<Probe>()->value, 7);
    // Passing true keeps the world pose, so the copy must stay at (5, 0, 0) under its new parent.
    copy->setParent(e.find("List"), true);
    EXPECT_EQ(copy->position(), (Vec3{5, 0, 0}));
}
