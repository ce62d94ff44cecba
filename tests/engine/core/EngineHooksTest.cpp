// Who runs in a frame's hook loops, and in which order, while components switch each
// other on and off, objects come and go in numbers, and routines outlive or not their
// owners.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

// One frame's calls, as "u3" (update of unit 3) or "l3" (its late update).
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

class Unit : public Component {
public:
    int id = 0;
    std::function<void()> onUpdate;  // what this unit does to the others, once
    void update() override {
        calls().push_back("u" + std::to_string(id));
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
    void lateUpdate() override { calls().push_back("l" + std::to_string(id)); }
};

struct Units {
    Engine e;
    std::vector<GameObject*> objects;
    std::vector<Unit*> units;
    std::vector<Ref<GameObject>> refs;

    GameObject& add(int id, std::string tag = "Untagged") {
        GameObject& o = e.createObject("unit" + std::to_string(id));
        o.setTag(std::move(tag));
        Unit& u = o.addComponent<Unit>();
        u.id = id;
        objects.push_back(&o);
        units.push_back(&u);
        refs.push_back(o.ref());
        return o;
    }
    // The updates (or late updates) one frame ran, as ids.
    std::vector<int> frame(char which = 'u') {
        calls().clear();
        e.tick(1.0f / 60);
        std::vector<int> ids;
        for (const std::string& c : calls())
            if (c[0] == which) ids.push_back(std::stoi(c.substr(1)));
        return ids;
    }
};

enum class Act { Disable, Enable, Deactivate, Activate, DisableThenEnable };

struct SwitchCase {
    const char* name;
    std::vector<int> offBefore;  // disabled (or, for the object acts, deactivated) before the frame
    int actor, target;
    Act act;
    std::vector<int> thisFrame, nextFrame;
};

}  // namespace

// A unit's update switches another: one later in start order sees the change at its
// turn in the same loop; one earlier has had its turn and sees it from the next frame.
TEST(EngineHooks, SwitchesDuringALoopReachOnlyLaterComponentsThatFrame) {
    const std::vector<SwitchCase> cases = {
        {"disable later", {}, 1, 3, Act::Disable, {0, 1, 2, 4}, {0, 1, 2, 4}},
        {"disable earlier", {}, 3, 1, Act::Disable, {0, 1, 2, 3, 4}, {0, 2, 3, 4}},
        {"disable itself", {}, 2, 2, Act::Disable, {0, 1, 2, 3, 4}, {0, 1, 3, 4}},
        {"enable later", {3}, 1, 3, Act::Enable, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {"enable earlier", {1}, 3, 1, Act::Enable, {0, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {"deactivate later", {}, 0, 4, Act::Deactivate, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"activate later", {4}, 0, 4, Act::Activate, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {"activate earlier", {0}, 4, 0, Act::Activate, {1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {"off and on again later", {}, 1, 3, Act::DisableThenEnable, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Units s;
        for (int i = 0; i < 5; ++i) s.add(i);
        s.frame();  // all start
        const bool objectAct = c.act == Act::Deactivate || c.act == Act::Activate;
        for (int i : c.offBefore) {
            if (objectAct) s.objects[i]->setActive(false);
            else s.units[i]->setEnabled(false);
        }
        Unit* target = s.units[c.target];
        GameObject* targetObject = s.objects[c.target];
        s.units[c.actor]->onUpdate = [&, target, targetObject] {
            switch (c.act) {
                case Act::Disable: target->setEnabled(false); break;
                case Act::Enable: target->setEnabled(true); break;
                case Act::Deactivate: targetObject->setActive(false); break;
                case Act::Activate: targetObject->setActive(true); break;
                case Act::DisableThenEnable:
                    target->setEnabled(false);
                    target->setEnabled(true);
                    break;
            }
        };
        EXPECT_EQ(s.frame(), c.thisFrame);
        EXPECT_EQ(s.frame(), c.nextFrame);
    }
}

// Removing many objects among many, over frames, with some units switched off for a
// while and new ones made between removals: every frame, the hooks that run, the tag
// searches and the object list are the survivors in creation order, and a tag list's
// version moves exactly on the frames that took something out of it.
TEST(EngineHooks, ManyRemovalsKeepHookOrderTagListsAndObjectsInCreationOrder) {
    Units s;
    int next = 0;
    auto make = [&](int n) {
        for (int i = 0; i < n; ++i, ++next) s.add(next, next % 2 ? "odd" : "even");
    };
    make(300);
    std::vector<bool> removed(1000, false), disabled(1000, false), inactive(1000, false);
    // What runs hooks ('h'), what a tag search finds ('o', 'e'), what the engine holds ('a').
    auto expected = [&](char what) {
        std::vector<int> ids;
        for (int i = 0; i < next; ++i) {
            if (removed[i]) continue;
            if (what == 'h' && (disabled[i] || inactive[i])) continue;
            if ((what == 'o' || what == 'e') && (inactive[i] || (what == 'o') != (i % 2 == 1))) continue;
            ids.push_back(i);
        }
        return ids;
    };
    auto ids = [](const std::vector<GameObject*>& objects) {
        std::vector<int> out;
        for (GameObject* o : objects) out.push_back(std::stoi(o->name().substr(4)));
        return out;
    };
    s.frame();
    // Units 5..14 sleep through the removals, disabled or on inactive objects, and wake at the end.
    for (int i = 5; i < 15; ++i) {
        if (i % 2) s.units[i]->setEnabled(false), disabled[i] = true;
        else s.objects[i]->setActive(false), inactive[i] = true;
    }
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::uint64_t oddBefore = s.e.tagList("odd")->version;
        const std::uint64_t evenBefore = s.e.tagList("even")->version;
        // Odd rounds remove from the odd tag only; every round takes a different share.
        const std::vector<int> running = expected('h');
        bool tookOdd = false, tookEven = false;
        for (int i = 15 + round; i < next; i += 3 + round % 4) {
            if (removed[i] || (round % 2 == 1 && i % 2 == 0)) continue;
            s.e.remove(*s.objects[i]);
            removed[i] = true;
            (i % 2 ? tookOdd : tookEven) = true;
        }
        EXPECT_EQ(s.frame(), running);  // removal waits for the frame's end
        for (int i = 0; i < next; ++i) EXPECT_EQ(static_cast<bool>(s.refs[i]), !removed[i]) << i;
        EXPECT_EQ(s.e.tagList("odd")->version != oddBefore, tookOdd);
        EXPECT_EQ(s.e.tagList("even")->version != evenBefore, tookEven);
        make(round % 3 == 0 ? 40 : 0);  // newcomers, after the removals' frame
        EXPECT_EQ(s.frame(), expected('h'));
        EXPECT_EQ(s.frame('l'), expected('h'));
        EXPECT_EQ(ids(s.e.findWithTag("odd")), expected('o'));
        EXPECT_EQ(ids(s.e.findWithTag("even")), expected('e'));
        std::vector<GameObject*> all;
        for (const auto& o : s.e.objects()) all.push_back(o.get());
        EXPECT_EQ(ids(all), expected('a'));
    }
    for (int i = 5; i < 15; ++i) {
        s.units[i]->setEnabled(true);
        s.objects[i]->setActive(true);
        disabled[i] = inactive[i] = false;
    }
    EXPECT_EQ(s.frame(), expected('h'));  // woken in their first places
    for (int i = 0; i < next; ++i)
        if (!removed[i]) s.e.remove(*s.objects[i]);
    s.frame();
    EXPECT_EQ(s.e.objectCount(), 0u);
    EXPECT_TRUE(s.e.findWithTag("odd").empty());
    make(3);
    EXPECT_EQ(s.frame(), (std::vector<int>{next - 3, next - 2, next - 1}));
}

namespace {
class Walker : public Component {
public:
    int id = 0;
    int steps = 0;
    Routine walk(std::vector<std::string>* log) {
        while (true) {
            log->push_back("w" + std::to_string(id));
            ++steps;
            co_await nextFrame();
        }
    }
    Routine brief(std::vector<std::string>* log, int frames) {
        for (int i = 0; i < frames; ++i) co_await nextFrame();
        log->push_back("b" + std::to_string(id));
    }
    Routine spawnsAtOnce(std::vector<std::string>* log) {
        co_await nextFrame();
        startRoutine(atOnce(log));
    }
    Routine atOnce(std::vector<std::string>* log) {
        co_await seconds(0);
        log->push_back("now" + std::to_string(id));
    }
};
}  // namespace

// Routines resume in start order, ended ones leave none behind, a routine started by a
// resume with no wait to speak of runs in the same pass, and the routines of removed
// objects never resume again.
TEST(EngineHooks, RoutinesResumeInStartOrderAndNeverAfterTheirOwnerGoes) {
    Engine e;
    std::vector<std::string> log;
    std::vector<GameObject*> objects;
    std::vector<Walker*> walkers;
    for (int i = 0; i < 60; ++i) {
        GameObject& o = e.createObject();
        Walker& w = o.addComponent<Walker>();
        w.id = i;
        objects.push_back(&o);
        walkers.push_back(&w);
    }
    for (Walker* w : walkers) w->startRoutine(w->walk(&log));
    // Short ones end on different frames, leaving gaps among the walks.
    for (Walker* w : walkers) w->startRoutine(w->brief(&log, 1 + w->id % 5));
    walkers[7]->startRoutine(walkers[7]->spawnsAtOnce(&log));
    EXPECT_EQ(e.routineCount(), 121u);
    auto frame = [&] {
        log.clear();
        e.tick(1.0f / 60);
        return log;
    };
    auto walks = [&](const std::vector<bool>& gone) {
        std::vector<std::string> w;
        for (int i = 0; i < 60; ++i)
            if (!gone[i]) w.push_back("w" + std::to_string(i));
        return w;
    };
    std::vector<bool> gone(60, false);
    std::vector<std::string> first = frame();
    std::vector<std::string> want = walks(gone);
    for (int i = 0; i < 60; i += 5) want.push_back("b" + std::to_string(i));
    want.push_back("now7");
    EXPECT_EQ(first, want);
    for (int f = 0; f < 6; ++f) frame();
    EXPECT_EQ(e.routineCount(), 60u);  // the walks
    for (int i = 0; i < 60; i += 2) {
        e.remove(*objects[i]);
        gone[i] = true;
    }
    EXPECT_EQ(frame(), walks(std::vector<bool>(60, false)));  // removal at the frame's end
    EXPECT_EQ(e.routineCount(), 30u);
    std::vector<int> stepsAtRemoval;
    for (int i = 1; i < 60; i += 2) stepsAtRemoval.push_back(walkers[i]->steps);
    for (int f = 0; f < 3; ++f) EXPECT_EQ(frame(), walks(gone));
    walkers[3]->startRoutine(walkers[3]->brief(&log, 1));
    std::vector<std::string> after = walks(gone);
    after.push_back("b3");  // the newest resumes last
    EXPECT_EQ(frame(), after);
    for (int i = 1, k = 0; i < 60; i += 2, ++k) EXPECT_EQ(walkers[i]->steps, stepsAtRemoval[k] + 4);
    for (int i = 1; i < 60; i += 2) e.remove(*objects[i]);
    frame();
    EXPECT_EQ(e.routineCount(), 0u);
    EXPECT_TRUE(frame().empty());
}

namespace {
class Pacer : public Component {
public:
    std::vector<std::uint64_t> frames;  // the frame of each step
    Routine pace() {
        for (int i = 0; i < 3; ++i) {
            co_await seconds(0.1f);
            frames.push_back(time().frameCount);
        }
        co_await nextFrame();
        frames.push_back(time().frameCount);
    }
};
}  // namespace

// Each wait counts from its own start, whatever the routine waited for before.
TEST(EngineHooks, EveryWaitOfARoutineLastsItsFullLength) {
    Engine e;
    Pacer& p = e.createObject().addComponent<Pacer>();
    p.startRoutine(p.pace());
    for (int i = 0; i < 30; ++i) e.tick(1.0f / 60);
    ASSERT_EQ(p.frames.size(), 4u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(static_cast<double>(p.frames[i]), 6.0 * (i + 1), 1.0) << i;
    EXPECT_EQ(p.frames[3], p.frames[2] + 1);
}

namespace {
class Mourner : public Component {
public:
    std::vector<std::string>* seen = nullptr;
    void onDestroy() override {
        std::string line = gameObject().name() + ":";
        for (GameObject* o : findWithTag("mourned")) line += " " + o->name();
        seen->push_back(line);
    }
};
}  // namespace

// While a frame's removals go on, a search from onDestroy finds the objects not yet
// removed, itself included, and none of those already gone.
TEST(EngineHooks, TagSearchesFromOnDestroySkipTheObjectsAlreadyRemoved) {
    std::vector<std::string> seen;  // outlives the engine, whose end removes the rest
    Engine e;
    std::vector<GameObject*> objects;
    for (const char* name : {"a", "b", "c", "d"}) {
        GameObject& o = e.createObject(name);
        o.setTag("mourned");
        o.addComponent<Mourner>().seen = &seen;
        objects.push_back(&o);
    }
    e.tick(1.0f / 60);
    e.remove(*objects[2]);
    e.remove(*objects[0]);
    e.tick(1.0f / 60);
    EXPECT_EQ(seen, (std::vector<std::string>{"c: a b c d", "a: a b d"}));
    EXPECT_EQ(e.findWithTag("mourned").size(), 2u);
}

namespace {
// Two ways to wait for a flag: looking every frame, or waiting until it holds.
class FlagWatcher : public Component {
public:
    const bool* flag = nullptr;
    std::vector<std::uint64_t> seen;  // frames at which the flag was found raised
    int resumes = 0;
    Routine poll() {
        while (true) {
            ++resumes;
            if (*flag) seen.push_back(time().frameCount);
            co_await nextFrame();
        }
    }
    Routine wait() {
        while (true) {
            co_await until([](const void* f) { return *static_cast<const bool*>(f); }, flag);
            ++resumes;
            seen.push_back(time().frameCount);
            co_await nextFrame();
        }
    }
};
}  // namespace

// A routine waiting until a condition wakes in exactly the frames a routine looking every
// frame sees it, without running in the others, and its condition is not asked once its
// owner is gone (the context is the owner's).
TEST(EngineHooks, WaitingUntilAConditionWakesWhenLookingEveryFrameWouldSeeIt) {
    Engine e;
    bool flag = true;  // raised at the start: both see it at once
    FlagWatcher& polling = e.createObject().addComponent<FlagWatcher>();
    GameObject& waiterObject = e.createObject();
    FlagWatcher& waiting = waiterObject.addComponent<FlagWatcher>();
    polling.flag = waiting.flag = &flag;
    polling.startRoutine(polling.poll());
    waiting.startRoutine(waiting.wait());
    // Raised in some frames only.
    const std::vector<bool> raised = {false, false, true, true, false, true, false, false, false, true};
    for (bool r : raised) {
        flag = r;
        e.tick(1.0f / 60);
    }
    EXPECT_EQ(waiting.seen, polling.seen);
    EXPECT_EQ(waiting.seen.size(), 5u);
    EXPECT_EQ(polling.resumes, static_cast<int>(raised.size()) + 1);
    EXPECT_EQ(waiting.resumes, 5) << "woken only when the flag was up";

    // Gone: its routine ends, and its condition is never asked again.
    struct Counted {
        int asked = 0;
    };
    static Counted counted;
    class Asker : public Component {
    public:
        Routine wait() {
            co_await until([](const void*) { return ++counted.asked > 1000; }, this);
        }
    };
    GameObject& askerObject = e.createObject();
    Asker& asker = askerObject.addComponent<Asker>();
    asker.startRoutine(asker.wait());
    e.tick(1.0f / 60);
    e.tick(1.0f / 60);
    EXPECT_EQ(counted.asked, 3);  // at once, then once a frame
    e.remove(askerObject);
    e.tick(1.0f / 60);  // removed at this frame's end: asked once more
    const int before = counted.asked;
    for (int i = 0; i < 5; ++i) e.tick(1.0f / 60);
    EXPECT_EQ(counted.asked, before);
}
