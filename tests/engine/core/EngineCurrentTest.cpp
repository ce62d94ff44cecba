// Two live engines (a tool's beside the game's, benchmarks' levels side by side): what
// one engine's objects make and find through the free functions stays in that engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "support/TempAssets.h"

using namespace engine;

namespace {

// Which engine the free functions reached from each hook, and an object made through
// them every frame.
// By address: the record outlives an engine torn down.
using Address = std::uintptr_t;
Address addressOf(const Engine* e) { return reinterpret_cast<Address>(e); }
struct Seen {
    static std::vector<Address>& engines() {
        static std::vector<Address> e;
        return e;
    }
};

class Maker : public Component {
public:
    void awake() override { Seen::engines().push_back(addressOf(&world())); }
    void start() override { Seen::engines().push_back(addressOf(&world())); }
    void fixedUpdate() override { world().createObject("madeInFixedStep"); }
    void update() override { world().createObject("madeInUpdate"); }
    void onDestroy() override { Seen::engines().push_back(addressOf(&world())); }
};

struct Registered {
    Registered() { ComponentType::registerAs<Maker>("CurrentMaker"); }
};
const Registered registered;

size_t named(const Engine& e, const std::string& name) {
    size_t n = 0;
    for (const auto& o : e.objects()) n += o->name() == name;
    return n;
}

}  // namespace

TEST(EngineCurrent, EachEngineTicksAndLoadsItsOwnObjects) {
    TempAssets assets;
    assets.scene("s", R"({"objects": [{"name": "M", "components": [{"type": "CurrentMaker"}]}]})");
    auto older = std::make_unique<Engine>(assets.root());
    auto newer = std::make_unique<Engine>(assets.root());
    Seen::engines().clear();
    std::string err;
    ASSERT_TRUE(older->scenes().loadSceneNow("s", err)) << err;
    ASSERT_TRUE(newer->scenes().loadSceneNow("s", err)) << err;
    // Ten frames hold fixed steps as well as updates.
    for (int i = 0; i < 10; ++i) older->runFrame();
    EXPECT_EQ(named(*older, "madeInUpdate"), 10u);
    EXPECT_GT(named(*older, "madeInFixedStep"), 0u);
    EXPECT_EQ(named(*newer, "madeInUpdate"), 0u);
    EXPECT_EQ(named(*newer, "madeInFixedStep"), 0u);
    newer->runFrame();
    EXPECT_EQ(named(*newer, "madeInUpdate"), 1u);
    EXPECT_EQ(named(*older, "madeInUpdate"), 10u);
    // Awake while loading, start on the first tick: each saw its own engine.
    const Address a = addressOf(older.get()), b = addressOf(newer.get());
    EXPECT_EQ(Seen::engines(), (std::vector<Address>{a, b, a, b}));

    // Torn down while the newer one lives, the older engine's objects see their own.
    Seen::engines().clear();
    older.reset();
    EXPECT_EQ(Seen::engines(), std::vector<Address>{a});
}

TEST(EngineCurrent, OutsideATickTheNewestLiveEngineIsCurrentInAnyTeardownOrder) {
    for (bool olderFirst : {true, false}) {
        SCOPED_TRACE(olderFirst ? "older torn down first" : "newer torn down first");
        auto older = std::make_unique<Engine>();
        auto newer = std::make_unique<Engine>();
        EXPECT_EQ(&Engine::current(), newer.get());
        Engine* survivor = olderFirst ? newer.get() : older.get();
        (olderFirst ? older : newer).reset();
        ASSERT_TRUE(Engine::hasCurrent());
        EXPECT_EQ(&Engine::current(), survivor);
        // The survivor still runs a frame whose objects make through the free functions.
        survivor->createObject("m").addComponent<Maker>();
        survivor->runFrame();
        EXPECT_EQ(named(*survivor, "madeInUpdate"), 1u);
        older.reset();
        newer.reset();
        EXPECT_FALSE(Engine::hasCurrent());
    }
}
