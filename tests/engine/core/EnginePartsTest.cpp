// The engine's parts on their own: the tag index, the hook lists, the routines and the
// loading batches, each driven directly on objects an engine made but never ticked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

class Beat : public Component {
public:
    int updates = 0, fixed = 0;
    void update() override { ++updates; }
    void fixedUpdate() override { ++fixed; }
};

class Quiet : public Component {};

std::vector<std::string> names(const std::vector<GameObject*>& objects) {
    std::vector<std::string> out;
    for (const GameObject* o : objects) out.push_back(o ? o->name() : "null");
    return out;
}

}  // namespace

// Lists keep creation order whatever order tags are given in, every change moves the
// list's version on, and objects removed together leave the rest in order.
TEST(TagIndex, ListsKeepCreationOrderThroughChangesAndRemovals) {
    Engine e;
    std::vector<GameObject*> made;
    for (const char* n : {"a", "b", "c", "d", "e"}) made.push_back(&e.createObject(n));
    TagIndex index;
    for (GameObject* o : made) index.add(*o);
    struct Step {
        const char* object;
        const char* tag;
    } steps[] = {{"d", "zombie"}, {"b", "zombie"}, {"e", "zombie"}, {"a", "zombie"}, {"e", "people"}};
    std::uint64_t version = 0;
    for (const Step& s : steps) {
        GameObject& o = *made[static_cast<size_t>(s.object[0] - 'a')];
        const std::string old = o.tag();
        o.setTag(s.tag);  // the engine's own index hears first; this one, told last, holds the object
        index.changed(o, old);
        ASSERT_NE(index.list("zombie"), nullptr);
        EXPECT_GT(index.list("zombie")->version, version) << s.object;
        version = index.list("zombie")->version;
    }
    std::vector<GameObject*> found;
    index.active("zombie", found, false);
    EXPECT_EQ(names(found), (std::vector<std::string>{"a", "b", "d"}));
    made[1]->setActive(false);
    index.active("zombie", found, false);
    EXPECT_EQ(names(found), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(index.firstActive("people"), made[4]);
    index.drop({made[3], made[4], made[0]});
    EXPECT_GT(index.list("zombie")->version, version);
    EXPECT_EQ(names(index.list("zombie")->objects), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(index.list("people")->objects.empty());
    EXPECT_EQ(index.list("nothing"), nullptr);
}

// A component runs in exactly the lists of its hooks while active and enabled (as it was
// when it started); a removed one never runs again, and its flag, once swept, serves a
// new component that does run.
TEST(HookLists, RunOnlyWhatIsActiveAndSweepRemovedEntriesLate) {
    Engine e;
    HookLists hooks;
    std::vector<Beat*> beats;
    for (int i = 0; i < 8; ++i) {
        beats.push_back(&e.createObject("b" + std::to_string(i)).addComponent<Beat>());
        // Set before it joins: this engine never lists them, so it has no flag to change.
        if (i == 2) beats.back()->setEnabled(false);
        if (i == 3) beats.back()->gameObject().setActive(false);
        hooks.enlist(*beats.back());
    }
    Quiet& quiet = e.createObject("q").addComponent<Quiet>();
    hooks.enlist(quiet);
    EXPECT_EQ(hooks.update.size(), 8u);
    EXPECT_EQ(hooks.fixed.size(), 8u);
    EXPECT_TRUE(hooks.late.empty());
    hooks.removed(*beats[4]);
    hooks.run<&Component::update>(hooks.update);
    hooks.run<&Component::fixedUpdate>(hooks.fixed);
    std::vector<int> updates;
    for (Beat* b : beats) updates.push_back(b->updates + 10 * b->fixed);
    EXPECT_EQ(updates, (std::vector<int>{11, 11, 0, 0, 0, 11, 11, 11}));
    // A removed component told it is active again stays removed.
    hooks.stateChanged(*beats[4]);
    hooks.sweep();  // one of eight removed: kept until a quarter are
    EXPECT_EQ(hooks.update.size(), 8u);
    hooks.removed(*beats[5]);
    hooks.sweep();
    EXPECT_EQ(hooks.update.size(), 6u);
    Beat& fresh = e.createObject("fresh").addComponent<Beat>();
    hooks.enlist(fresh);
    int ran = 0;
    hooks.forEach(HookUpdate, [&](Component&) { ++ran; });
    EXPECT_EQ(ran, 5);  // 0, 1, 6, 7 and the new one
    hooks.run<&Component::update>(hooks.update);
    EXPECT_EQ(fresh.updates, 1);
    EXPECT_EQ(beats[4]->updates, 0);
}

namespace {
class Singer : public Component {
public:
    std::vector<std::string>* log = nullptr;
    // Runs at once up to its first wait, as every routine does.
    Routine verse(std::string name, int frames) {
        for (int i = 0; i < frames; ++i) {
            log->push_back(name + std::to_string(i));
            co_await nextFrame();
        }
    }
    // Twice `s` seconds, then a frame.
    Routine rests(float s) {
        co_await seconds(s);
        log->push_back("rested");
        co_await seconds(s);
        log->push_back("rested again");
        co_await nextFrame();
        log->push_back("next frame");
    }
};
}  // namespace

// A wait counts from the clock and frame of the engine that starts or resumes the
// routine, whatever another engine's clock says.
TEST(Routines, WaitsCountFromTheOwnersClockAndFrame) {
    Engine e, other;
    other.tick(1.0f);
    std::vector<std::string> log;
    Singer& a = e.createObject("a").addComponent<Singer>();
    a.log = &log;
    Routines routines;
    routines.start(a, a.rests(1), 5.0, 10);
    struct Step {
        double clock;
        std::uint64_t frame;
        size_t lines;
    } steps[] = {{5.9, 11, 0}, {6.0, 11, 1}, {6.9, 12, 1}, {7.0, 12, 2}, {7.0, 12, 2}, {7.0, 13, 3}};
    for (const Step& st : steps) {
        routines.run(st.clock, st.frame);
        EXPECT_EQ(log.size(), st.lines) << "at " << st.clock << ", frame " << st.frame;
    }
    EXPECT_EQ(routines.count(), 0u);
}

// Routines resume in start order when due, finished ones leave the count, and those of
// a removed owner never resume.
TEST(Routines, ResumeInStartOrderAndNeverForARemovedOwner) {
    Engine e;
    std::vector<std::string> log;
    Singer& a = e.createObject("a").addComponent<Singer>();
    Singer& b = e.createObject("b").addComponent<Singer>();
    a.log = b.log = &log;
    Routines routines;
    routines.start(a, a.verse("a", 3), 0, 0);
    routines.start(b, b.verse("short", 1), 0, 0);
    routines.start(b, b.verse("b", 3), 0, 0);
    routines.start(a, a.verse("none", 0), 0, 0);  // done before it waits: never listed
    EXPECT_EQ(routines.count(), 3u);
    log.clear();
    routines.run(0, 0);
    EXPECT_TRUE(log.empty()) << "nothing is due before the next frame";
    routines.run(0, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
    EXPECT_EQ(routines.count(), 2u);  // the short one ended
    log.clear();
    e.remove(b.gameObject());
    e.tick(1.0f / 60);  // b's object goes; the routines here still name its slot
    routines.run(0, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2"}));
    routines.run(0, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"a2"}));
    EXPECT_EQ(routines.count(), 1u);  // a's ended; b's waits for its owner's removal to end it
}

TEST(LoadBatches, NestedLoadsHandBackWhatEachMade) {
    Engine e;
    GameObject& outer = e.createObject("outer");
    GameObject& inner = e.createObject("inner");
    GameObject& after = e.createObject("after");
    LoadBatches batches;
    EXPECT_FALSE(batches.open());
    batches.add(outer);  // no load under way: nothing to remember
    batches.begin();
    batches.add(outer);
    batches.begin();
    batches.add(inner);
    EXPECT_EQ(names(batches.end()), (std::vector<std::string>{"inner"}));
    batches.add(after);
    EXPECT_TRUE(batches.open());
    EXPECT_EQ(names(batches.end()), (std::vector<std::string>{"outer", "after"}));
    EXPECT_FALSE(batches.open());
}
