// Copies made from what was read for a template against copies of a live copy, read
// again from its data: the same objects, components, order, creation steps, fields and references.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PreparedTemplate.h"
#include "engine/core/Resources.h"
#include "engine/store/ProgressStore.h"
#include "game/registerGame.h"
#include "support/TempAssets.h"

using namespace engine;

namespace {

std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

enum class Mode { Calm, Angry };

}  // namespace

namespace engine {
template <>
struct EnumNames<Mode> {
    static constexpr const char* names[] = {"Calm", "Angry"};
};
}  // namespace engine

namespace {

class PrepProbe : public Component {
public:
    std::string label;
    int count = 0;
    Mode mode = Mode::Calm;
    Ref<GameObject> other;
    Ref<PrepProbe> probe;
    std::vector<Ref<GameObject>> others;
    Template spawn;
    static void describe(Fields& f) {
        f.field("label", &PrepProbe::label);
        f.field("count", &PrepProbe::count);
        f.field("mode", &PrepProbe::mode);
        f.field("other", &PrepProbe::other);
        f.field("probe", &PrepProbe::probe);
        f.field("others", &PrepProbe::others);
        f.field("spawn", &PrepProbe::spawn);
    }
    void awake() override {
        journal().push_back("awake " + label);
        // A copy made while another copy wakes: its references must not mix with the outer one's.
        if (spawn) engine().instantiate(spawn, {}, {}, &gameObject());
    }
    void onEnable() override { journal().push_back("enable " + label); }
    void start() override { journal().push_back("start " + label); }

private:
    Engine& engine() const { return gameObject().engine(); }
};

// A reference may want a base class that the object's component derives from.
class PrepBase : public Component {
public:
    static int& made() {
        static int n = 0;
        return n;
    }
    PrepBase() { ++made(); }
};
class PrepDerived : public PrepBase {};

class PrepQuiet : public Component {
public:
    float level = 1;
    Ref<PrepBase> base;
    static void describe(Fields& f) {
        f.field("level", &PrepQuiet::level);
        f.field("base", &PrepQuiet::base);
    }
};

struct Registered {
    Registered() {
        ComponentType::registerAs<PrepProbe>("PrepProbe");
        ComponentType::registerAs<PrepQuiet>("PrepQuiet");
        ComponentType::registerAs<PrepBase>("PrepBase");
        ComponentType::registerAs<PrepDerived>("PrepDerived");
    }
};
const Registered registered;

// Everything a copy is: objects in the order they were made, each with its place in the
// tree, its fields and its data's source, its components in order with every field as
// the inspector writes it. References name their target from above the copy's parent,
// so one that lands in another copy (under another parent) shows.
std::vector<std::string> describe(GameObject& root) {
    std::vector<GameObject*> all;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        all.push_back(&o);
        for (GameObject* c : o.children()) walk(*c);
    };
    walk(root);
    const std::string above = root.parent() ? describeRefTarget(root.parent()) : "";
    auto local = [&](std::string s) {
        const std::string from = "\"" + above + "/";
        for (size_t i = 0; !above.empty() && (i = s.find(from, i)) != std::string::npos;) s.replace(i, from.size(), "\"<copy>/");
        return s;
    };
    std::vector<std::string> out;
    for (GameObject* o : all) {
        std::string line = std::to_string(o->creationIndex() - root.creationIndex()) + " " + o->name() + " tag=" + o->tag() +
                           " active=" + std::to_string(o->activeSelf());
        for (float v : {o->localPosition().x, o->localPosition().y, o->localPosition().z, o->localRotation().x,
                        o->localRotation().y, o->localRotation().z, o->localRotation().w, o->localScale().x,
                        o->localScale().y, o->localScale().z})
            line += " " + std::to_string(v);
        auto parentAt = std::find(all.begin(), all.end(), o->parent());
        line += " parent=" + std::to_string(parentAt == all.end() ? -1 : parentAt - all.begin());
        if (const auto& s = o->source())
            line += " source=" + s->file->path() + "#" + s->pointer() + (s->node ? "" : " (no node)");
        out.push_back(line);
        for (const auto& c : o->components()) {
            std::string comp = "  " + c->type().name() + " enabled=" + std::to_string(c->enabled());
            for (const auto& e : c->type().fields().entries()) comp += " " + e.name + "=" + local(e.write(*c).dump());
            out.push_back(comp);
        }
    }
    return out;
}

std::vector<std::string> resourcePaths(const std::string& assets) {
    std::vector<std::string> paths;
    const std::filesystem::path root = std::filesystem::path(assets) / "resources";
    for (const auto& f : std::filesystem::recursive_directory_iterator(root))
        if (f.is_regular_file() && f.path().extension() == ".json") {
            std::string p = std::filesystem::relative(f.path(), root).replace_extension().generic_string();
            paths.push_back(p);
        }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A copy of a template and a copy of that copy, each under a parent of its own.
struct Pair {
    std::vector<std::string> prepared, data;
    std::vector<std::string> preparedJournal, dataJournal;
};
Pair copyBothWays(Engine& e, const Template& t) {
    Pair p;
    GameObject& a = e.createObject("A");
    GameObject& b = e.createObject("B");
    // Each described as made (woken, not yet stepped), then stepped once for its Start.
    journal().clear();
    GameObject* made = e.instantiate(t, {1, 2, 3}, Quat::euler(0, 30, 0), &a);
    if (made) p.prepared = describe(*made);
    // Held by reference: a copy may remove itself in its first frame (one of a kind that
    // finds another already there), and then there is nothing left to copy.
    const Ref<GameObject> fast = made ? made->ref() : Ref<GameObject>();
    e.tick(1.0f / 60);
    p.preparedJournal = journal();
    journal().clear();
    GameObject* again = fast ? e.instantiate(*fast, {1, 2, 3}, Quat::euler(0, 30, 0)) : nullptr;
    if (again) {
        again->setParent(&b, false);
        p.data = describe(*again);
    }
    e.tick(1.0f / 60);
    p.dataJournal = journal();
    return p;
}

}  // namespace

TEST(PreparedTemplates, TheGamesTemplatesCopyAsTheirDataBuildsThem) {
    const std::string assets = std::string(SHAMBLE_SOURCE_DIR) + "/assets";
    const auto paths = resourcePaths(assets);
    ASSERT_GE(paths.size(), 10u);
    MemoryStore store;
    Engine e(assets);
    e.setStore(&store);
    game::registerGame(e);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Template t = e.resources().load(path);
        ASSERT_TRUE(t);
        ASSERT_NE(e.resources().prepared(*t.asset), nullptr) << "read ahead, not built from data at each spawn";
        Pair p = copyBothWays(e, t);
        ASSERT_FALSE(p.prepared.empty());
        EXPECT_EQ(p.prepared, p.data);
        // A second copy is as the first: the prepared form is not used up or changed by making one.
        Pair again = copyBothWays(e, t);
        EXPECT_EQ(again.prepared, p.prepared);
    }
}

// Templates in templates with changes on top, references of every kind, the same type
// twice (the second lands on the first), a disabled component, and a copy made while
// another copy wakes: objects, fields and the order of Awake, OnEnable and Start agree.
TEST(PreparedTemplates, NestedTemplatesReferencesAndHookOrderMatchTheData) {
    TempAssets assets;
    assets.resource("inner", R"({"name": "Inner", "tag": "in", "scale": 2,
        "components": [{"type": "PrepProbe", "label": "inner", "other": "/Tip", "probe": ".", "others": ["./Tip", "/"]}],
        "children": [{"name": "Tip", "rotation": [0, 90, 0], "components": [{"type": "PrepProbe", "label": "tip", "other": "/"}]}]})");
    assets.resource("outer", R"({"template": "inner", "name": "Outer", "_note": "the root is itself a copy",
        "components": [{"type": "PrepProbe", "label": "outer-on-inner", "mode": "Angry", "other": "/Extra"},
                       {"type": "PrepQuiet", "enabled": false, "level": 0.5}],
        "children": [{"name": "Extra", "position": [1, 0, 0]}]})");
    assets.resource("spark", R"({"name": "Spark", "components": [{"type": "PrepProbe", "label": "spark", "other": "/"}]})");
    assets.resource("unit", R"({"name": "Unit", "tag": "zombie", "active": true,
        "components": [
          {"type": "PrepProbe", "label": "unit", "count": 3, "probe": "./Body/Arm", "others": ["/Body", null, "", "./Body/Arm"]},
          {"type": "PrepQuiet"},
          {"type": "PrepProbe", "count": 4, "spawn": "spark"}],
        "children": [
          {"name": "Body", "active": false, "children": [
            {"name": "Arm", "components": [{"type": "PrepProbe", "label": "arm", "other": "..", "probe": "/"}]},
            {"name": "Arm", "components": [{"type": "PrepProbe", "label": "arm2", "other": "../Arm"}]}]},
          {"template": "outer", "name": "Carried", "position": [0, 1, 0],
           "components": [{"type": "PrepProbe", "label": "carried", "probe": "/Body/Arm", "others": ["/Carried/Extra"]}],
           "children": [{"name": "Added", "components": [{"type": "PrepQuiet", "level": 2}]}]}]})");
    Engine e(assets.root());
    for (const char* path : {"unit", "outer", "inner"}) {
        SCOPED_TRACE(path);
        Template t = e.resources().load(path);
        ASSERT_TRUE(t);
        ASSERT_NE(e.resources().prepared(*t.asset), nullptr);
        Pair p = copyBothWays(e, t);
        ASSERT_FALSE(p.prepared.empty());
        EXPECT_EQ(p.prepared, p.data);
        EXPECT_EQ(p.preparedJournal, p.dataJournal);
        EXPECT_FALSE(p.preparedJournal.empty());
    }
    // The references point into their own copy.
    GameObject* u = e.instantiate(e.resources().load("unit"), {}, {});
    ASSERT_NE(u, nullptr);
    auto* probe = u->getComponent<PrepProbe>();
    EXPECT_EQ(probe->count, 4);
    EXPECT_EQ(probe->probe.get(), u->findChild("Body/Arm")->getComponent<PrepProbe>());
    ASSERT_EQ(probe->others.size(), 4u);
    EXPECT_EQ(probe->others[0].get(), u->findChild("Body"));
    EXPECT_FALSE(probe->others[1]);
    EXPECT_FALSE(probe->others[2]);
    GameObject* carried = u->findChild("Carried");
    EXPECT_EQ(carried->getComponent<PrepProbe>()->other.get(), carried->findChild("Extra"));
    EXPECT_EQ(carried->getComponent<PrepProbe>()->label, "carried");
    ASSERT_EQ(carried->getComponent<PrepProbe>()->others.size(), 1u);  // the change replaces the inner list
    EXPECT_EQ(carried->getComponent<PrepProbe>()->others[0].get(), carried->findChild("Extra"));
    EXPECT_EQ(carried->findChild("Tip")->getComponent<PrepProbe>()->other.get(), carried);
    ASSERT_EQ(u->children().size(), 3u);  // Body, Carried and the spark its Awake made
    EXPECT_EQ(u->children()[2]->getComponent<PrepProbe>()->other.get(), u->children()[2]);
}

// A template loaded again after the store was cleared is a new asset: a copy of the old
// one is built from its data (not from what was read for it before), the new one is read anew.
TEST(PreparedTemplates, ClearedTemplatesAreReadAgainAndOldHandlesStillCopy) {
    TempAssets assets;
    assets.resource("unit", R"({"name": "Unit", "components": [{"type": "PrepProbe", "label": "v1", "other": "./Body"}],
        "children": [{"name": "Body"}]})");
    Engine e(assets.root());
    Template old = e.resources().load("unit");
    ASSERT_TRUE(old);
    ASSERT_NE(e.instantiate(old, {}, {}), nullptr);
    e.resources().clear();
    assets.resource("unit", R"({"name": "Unit", "components": [{"type": "PrepProbe", "label": "v2"}]})");
    EXPECT_EQ(e.resources().prepared(*old.asset), nullptr);
    GameObject* a = e.instantiate(old, {}, {});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getComponent<PrepProbe>()->label, "v1");
    EXPECT_EQ(a->getComponent<PrepProbe>()->other.get(), a->findChild("Body"));
    Template fresh = e.resources().load("unit");
    ASSERT_TRUE(fresh);
    ASSERT_NE(e.resources().prepared(*fresh.asset), nullptr);
    GameObject* b = e.instantiate(fresh, {}, {});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getComponent<PrepProbe>()->label, "v2");
    EXPECT_TRUE(b->children().empty());
}

// Faults are still found when a template loads (file, line and field named, logged once),
// before anything is read ahead; a faulty one is never copied, nor one that includes it.
TEST(PreparedTemplates, FaultyTemplatesStillFailAtLoadNamingFileLineAndField) {
    TempAssets assets;
    struct Case {
        const char* path;
        const char* text;
        const char* fragment;
    } cases[] = {
        {"badref", "{\"name\": \"U\",\n \"components\": [{\"type\": \"PrepProbe\",\n \"other\": \"./Missing\"}]}",
         "badref.json:3: /components/0/other: field 'PrepProbe.other': no object at './Missing'"},
        {"badcomp", "{\"name\": \"U\", \"children\": [{\"name\": \"B\"}],\n \"components\": [{\"type\": \"PrepProbe\", \"probe\": \"./B\"}]}",
         "badcomp.json:2: /components/0/probe: field 'PrepProbe.probe': the object at that path has no PrepProbe"},
        {"badpath", "{\"name\": \"U\",\n \"components\": [{\"type\": \"PrepProbe\", \"other\": \"Body\"}]}",
         "badpath.json:2: /components/0/other: field 'PrepProbe.other': object paths start with"},
        {"up", "{\"name\": \"U\",\n \"components\": [{\"type\": \"PrepProbe\", \"other\": \"../Side\"}]}",
         "up.json:2: /components/0/other: field 'PrepProbe.other': no object at '../Side'"},
        {"badmode", "{\"name\": \"U\",\n \"components\": [{\"type\": \"PrepProbe\",\n \"mode\": \"Sleepy\"}]}",
         "badmode.json:3: /components/0/mode: field 'mode' of PrepProbe: expected one of: Calm Angry"},
        {"badlist", "{\"name\": \"U\",\n \"components\": [{\"type\": \"PrepProbe\", \"others\": [\".\",\n 5]}]}",
         "badlist.json:2: /components/0/others: field 'others' of PrepProbe: entry 1: expected an object path"},
        {"badspawn", "{\"name\": \"U\",\n \"components\": [{\"type\": \"PrepProbe\", \"spawn\": \"absent\"}]}",
         "badspawn.json:2: /components/0/spawn: field 'spawn' of PrepProbe: no resource 'absent'"},
        {"badinner", "{\"name\": \"U\",\n \"children\": [{\"template\": \"badref\", \"scale\": \"big\"}]}",
         "badref.json:3: /components/0/other: field 'PrepProbe.other': no object at './Missing'"},
        {"badchange", "{\"name\": \"U\", \"children\": [{\"name\": \"T\"}],\n \"components\": [{\"type\": \"PrepQuiet\",\n \"enabled\": 1}]}",
         "badchange.json:3: /components/0/enabled: enabled: expected true or false"},
        // The component a field wants, on an object that has only another kind, or none.
        {"badbase", "{\"name\": \"U\", \"children\": [{\"name\": \"B\", \"components\": [{\"type\": \"PrepProbe\"}]}],\n \"components\": [{\"type\": \"PrepQuiet\", \"base\": \"./B\"}]}",
         "badbase.json:2: /components/0/base: field 'PrepQuiet.base': the object at that path has no PrepBase"},
        // A name the data gives replaces the default one: the child is no longer "GameObject".
        {"renamed", "{\"name\": \"U\", \"children\": [{\"name\": \"Arm\"}],\n \"components\": [{\"type\": \"PrepProbe\", \"other\": \"./GameObject\"}]}",
         "renamed.json:2: /components/0/other: field 'PrepProbe.other': no object at './GameObject'"},
    };
    Engine e(assets.root());
    for (const Case& c : cases) assets.resource(c.path, c.text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture capture;
        for (int spawn = 0; spawn < 3; ++spawn) {
            Template t = e.resources().load(c.path);
            EXPECT_FALSE(t);
            EXPECT_EQ(e.instantiate(t, {}, {}), nullptr);
        }
        ASSERT_GE(capture.count(LogLevel::Error), 1);
        EXPECT_NE(capture.entries()[0].message.find(c.fragment), std::string::npos) << capture.entries()[0].message;
        EXPECT_EQ(e.objectCount(), 0u);
    }
}

// Loading a template checks every reference on what a copy would be (names, children,
// components, templates within it and what the data changes on them) without making
// one: no object, no component, no hook, and the engine's next object is numbered as if
// nothing had been loaded. Each of these is then copied with its references found.
TEST(PreparedTemplates, LoadingATemplateChecksItsReferencesWithoutMakingAnything) {
    TempAssets assets;
    assets.resource("body", R"({"name": "Body", "children": [{"name": "Arm"}],
        "components": [{"type": "PrepProbe", "label": "body", "other": "./Arm", "probe": "."}]})");
    struct Case {
        const char* path;
        const char* text;
        const char* other;    // the child the root's PrepProbe.other names
        const char* quiet;    // the object with a PrepQuiet (null: none) ...
        const char* base;     // ... and the one its `base` names ("." the root)
    } cases[] = {
        // The base's own references, and the outer data's to the base's child and its own.
        {"unit", R"({"template": "body", "name": "Unit", "children": [{"name": "Extra"}],
            "components": [{"type": "PrepProbe", "others": ["./Extra", "./Arm"]}]})", "Arm", nullptr, nullptr},
        // Wanted as the base class of the component the object has.
        {"derived", R"({"name": "D", "children": [{"name": "Arm", "components": [{"type": "PrepDerived"}]}],
            "components": [{"type": "PrepProbe", "other": "./Arm"}, {"type": "PrepQuiet", "base": "./Arm"}]})",
         "Arm", ".", "Arm"},
        // "/" is the copy's root, a copy of another template given a component here.
        {"kid", R"({"template": "body", "components": [{"type": "PrepDerived"}],
            "children": [{"name": "Kid", "components": [{"type": "PrepQuiet", "base": "/"}]}]})", "Arm", "Kid", "."},
    };
    for (const Case& c : cases) assets.resource(c.path, c.text);
    Engine e(assets.root());
    GameObject& before = e.createObject("before");
    journal().clear();
    PrepBase::made() = 0;
    std::vector<Template> loaded;
    for (const Case& c : cases) {
        std::string err;
        loaded.push_back(e.resources().load(c.path, err));
        EXPECT_TRUE(loaded.back()) << c.path << ": " << err;
    }
    EXPECT_EQ(e.objectCount(), 1u);
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(PrepBase::made(), 0);
    EXPECT_EQ(e.createObject("after").creationIndex(), before.creationIndex() + 1);

    for (size_t i = 0; i < loaded.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        GameObject* u = e.instantiate(loaded[i], {}, {});
        ASSERT_NE(u, nullptr);
        auto* probe = u->getComponent<PrepProbe>();
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->other.get(), u->findChild(cases[i].other));
        const auto at = [u](const char* path) { return std::string(path) == "." ? u : u->findChild(path); };
        if (!cases[i].quiet) continue;
        auto* quiet = at(cases[i].quiet)->getComponent<PrepQuiet>();
        ASSERT_NE(quiet, nullptr);
        ASSERT_NE(quiet->base.get(), nullptr);
        EXPECT_EQ(&quiet->base->gameObject(), at(cases[i].base));
    }
    EXPECT_EQ(PrepBase::made(), 2);
}
