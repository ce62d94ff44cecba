// Two live engines (a tool's beside the game's, a benchmark's two levels side by side):
// what one engine's components make, find, time and remove through their helpers stays
// in their own engine, whichever engine is newer and whichever goes first.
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

// By address: the record outlives an engine torn down.
using Address = std::uintptr_t;
Address addressOf(const Engine* e) { return reinterpret_cast<Address>(e); }
struct Seen {
    static std::vector<Address>& engines() {
        static std::vector<Address> e;
        return e;
    }
};

// Each frame: an object made in each step, a copy of its template, the clock it read;
// the first frame removes the object named "Doomed"; a routine makes one more object
// a tenth of a second after the start.
class Maker : public Component {
public:
    Template piece;
    std::vector<float> clocks;
    static void describe(Fields& f) { f.field("piece", &Maker::piece); }
    void awake() override { Seen::engines().push_back(addressOf(&world())); }
    void start() override {
        Seen::engines().push_back(addressOf(&world()));
        startRoutine(later());
    }
    void fixedUpdate() override { world().createObject("madeInFixedStep"); }
    void update() override {
        world().createObject("madeInUpdate");
        if (piece) instantiate(piece, {1, 0, 0});
        clocks.push_back(clock());
        if (GameObject* doomed = find("Doomed")) remove(*doomed);
    }
    void onDestroy() override { Seen::engines().push_back(addressOf(&world())); }

private:
    Routine later() {
        co_await seconds(0.1f);
        world().createObject("afterWait");
    }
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
    assets.resource("piece", R"({"name": "Piece"})");
    assets.scene("s", R"({"objects": [{"name": "M", "components": [{"type": "CurrentMaker", "piece": "piece"}]},
        {"name": "Doomed"}]})");
    auto older = std::make_unique<Engine>(assets.root());
    auto newer = std::make_unique<Engine>(assets.root());
    Seen::engines().clear();
    std::string err;
    ASSERT_TRUE(older->scenes().loadSceneNow("s", err)) << err;
    ASSERT_TRUE(newer->scenes().loadSceneNow("s", err)) << err;
    // The older acts while the newer, idle, stands by: half of a tenth of a second's wait.
    for (int i = 0; i < 5; ++i) older->runFrame();
    EXPECT_EQ(named(*older, "Piece"), 5u);
    EXPECT_EQ(named(*older, "Doomed"), 0u);
    EXPECT_EQ(named(*older, "afterWait"), 0u);
    EXPECT_EQ(named(*newer, "Piece"), 0u);
    EXPECT_EQ(named(*newer, "Doomed"), 1u);
    // The newer runs a second: its clock and its routine's wait are its own.
    for (int i = 0; i < 60; ++i) newer->runFrame();
    EXPECT_EQ(named(*newer, "afterWait"), 1u);
    EXPECT_EQ(named(*newer, "Doomed"), 0u);
    EXPECT_EQ(named(*older, "afterWait"), 0u);
    // Ten frames of the older hold fixed steps as well as updates, and its wait is over.
    for (int i = 0; i < 5; ++i) older->runFrame();
    EXPECT_EQ(named(*older, "afterWait"), 1u);
    EXPECT_EQ(named(*older, "madeInUpdate"), 10u);
    EXPECT_EQ(named(*older, "Piece"), 10u);
    EXPECT_GT(named(*older, "madeInFixedStep"), 0u);
    EXPECT_EQ(named(*newer, "madeInUpdate"), 60u);
    EXPECT_EQ(named(*newer, "Piece"), 60u);
    const auto& olderClocks = older->find("M")->getComponent<Maker>()->clocks;
    ASSERT_EQ(olderClocks.size(), 10u);
    EXPECT_FLOAT_EQ(olderClocks.back(), static_cast<float>(older->time().time));
    EXPECT_LT(olderClocks.back(), static_cast<float>(newer->time().time));
    // Awake while loading, start on the first tick: each saw its own engine.
    const Address a = addressOf(older.get()), b = addressOf(newer.get());
    EXPECT_EQ(Seen::engines(), (std::vector<Address>{a, b, a, b}));

    // Torn down while the newer one lives, the older engine's objects see their own.
    Seen::engines().clear();
    older.reset();
    EXPECT_EQ(Seen::engines(), std::vector<Address>{a});
    EXPECT_EQ(named(*newer, "madeInUpdate"), 60u);
}

TEST(EngineCurrent, EitherEngineOutlivesTheOtherAndStillRunsItsOwn) {
    for (bool olderFirst : {true, false}) {
        SCOPED_TRACE(olderFirst ? "older torn down first" : "newer torn down first");
        auto older = std::make_unique<Engine>();
        auto newer = std::make_unique<Engine>();
        older->createObject("m").addComponent<Maker>();
        newer->createObject("m").addComponent<Maker>();
        Engine* survivor = olderFirst ? newer.get() : older.get();
        const Address gone = addressOf(olderFirst ? older.get() : newer.get());
        Seen::engines().clear();
        (olderFirst ? older : newer).reset();
        // The survivor still runs a frame whose objects make through their helpers.
        survivor->runFrame();
        EXPECT_EQ(named(*survivor, "madeInUpdate"), 1u);
        // The one torn down saw itself in its object's destroy, the survivor in its start.
        EXPECT_EQ(Seen::engines(), (std::vector<Address>{gone, addressOf(survivor)}));
    }
}
