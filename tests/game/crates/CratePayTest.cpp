// A crate's price and its prize: paid and given in one write, the prize lasting in the
// store, and nothing drawn or taken when the coins fall short.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

#include "engine/audio/NullAudio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/Widgets.h"
#include "game/crates/CrateManager.h"
#include "game/crates/CrateOpenerManager.h"
#include "game/menu/mainManage.h"
#include "game/registerGame.h"
#include "engine/store/StoreTestSupport.h"
#include "support/RecordingStore.h"

using namespace engine;

namespace {

// The shipped crate screen (the "crates" scene, or the main menu with it), on a given store.
struct Screen {
    audio::NullAudio audio;
    Engine engine{std::string(SHAMBLE_SOURCE_DIR) + "/assets"};
    CrateOpenerManager* opener = nullptr;

    explicit Screen(ProgressStore& store, const char* scene = "crates") {
        engine.setStore(&store);
        engine.setAudio(&audio);
        game::registerGame(engine);
        std::string error;
        EXPECT_TRUE(engine.scenes().loadSceneNow(scene, error)) << error;
        engine.tick(1.0f / 60);
        for (const auto& o : engine.objects())
            if ((opener = o->getComponent<CrateOpenerManager>())) break;
        EXPECT_NE(opener, nullptr);
    }
    // Opens crate n with the prize's roll at the reel's prize place, every other place rolling 1.
    void open(int n, int roll) {
        ASSERT_EQ(opener->images.size(), 8u);
        ASSERT_EQ(opener->wonIndex, 4);
        random::ScriptedDraws draws({1, 1, 1, 1, roll, 1, 1, 1});
        opener->OpenCrate(*CrateManager::crateNumber(n));
    }
    std::string note() { return opener->noteText->text(); }
};

using Batch = std::map<std::string, int>;
Batch asMap(const RecordingStore::Batch& b) { return {b.begin(), b.end()}; }

}  // namespace

// Each kind of prize: the price off the balance, the prize on, and the prize's record,
// all in the one batch written at the press, before the reel has turned.
TEST(CratePay, ThePriceAndThePrizeAreOneWriteAtThePress) {
    struct Case {
        const char* what;
        int crate, roll;
        Batch before, written;
        const char* effect;
    } cases[] = {
        {"coins", 1, 1, {{"coin", 100}}, {{"coin", 90}, {"cratePrize_coins50", 1}}, "+50 coins"},
        {"a life step", 1, 56, {{"coin", 100}, {"zombieLifeLevel0", 3}},
         {{"coin", 40}, {"zombieLifeLevel0", 4}, {"cratePrize_lifeStep", 1}}, "Life step 4/10"},
        {"an attack step at the top pays coins", 1, 81, {{"coin", 100}, {"zombieAtkLevel0", 10}},
         {{"coin", 140}, {"cratePrize_atkStep", 1}}, "Attack is at the top: +100 coins instead"},
        {"a speed step", 2, 70, {{"coin", 120}, {"speedLevel", 2}},
         {{"coin", 0}, {"speedLevel", 3}, {"cratePrize_speedStep", 1}}, "Speed step 3/10"},
        {"the hoard, counted on", 3, 81, {{"coin", 300}, {"cratePrize_coins1000", 2}},
         {{"coin", 1000}, {"cratePrize_coins1000", 3}}, "+1000 coins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingStore store;
        for (const auto& [k, v] : c.before) store.inner.setInt(k, v);
        Screen s(store);
        store.batches.clear();
        s.open(c.crate, c.roll);
        ASSERT_EQ(store.batches.size(), 1u) << "one write, at the press";
        EXPECT_EQ(asMap(store.batches[0]), c.written);
        EXPECT_TRUE(s.opener->opening()) << "written while the reel still turns";
        EXPECT_EQ(s.opener->lastEffect(), c.effect);
        for (int i = 0; i < 300; ++i) s.engine.tick(1.0f / 60);
        EXPECT_EQ(store.batches.size(), 1u) << "the prize panel writes nothing more";
    }
}

// Short of the price: no draw, no write, the choice panel stays and says what is missing.
TEST(CratePay, NotEnoughCoinsOpensNothing) {
    struct Case {
        int coins, crate;
        bool opens;
    } cases[] = {{59, 1, false}, {60, 1, true}, {0, 1, false}, {119, 2, false}, {120, 2, true}, {299, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coins) + " coins, crate " + std::to_string(c.crate));
        RecordingStore store;
        store.inner.setInt("coin", c.coins);
        Screen s(store);
        store.batches.clear();
        random::ScriptedDraws draws({1, 1, 1, 1, 1, 1, 1, 1});
        s.opener->OpenCrate(*CrateManager::crateNumber(c.crate));
        EXPECT_EQ(s.opener->opening(), c.opens);
        EXPECT_EQ(draws.remaining(), c.opens ? 0u : s.opener->images.size());
        EXPECT_EQ(store.batches.size(), c.opens ? 1u : 0u);
        if (c.opens) continue;
        EXPECT_EQ(store.getInt("coin"), c.coins);
        EXPECT_TRUE(s.engine.findByPath("/Canvas/Crates/Choose")->activeInHierarchy());
        EXPECT_EQ(s.note(), "Not enough coins: the " + CrateManager::crateNumber(c.crate)->getCrateName() + " costs " +
                                std::to_string(CrateManager::price(c.crate)) + ", you have " + std::to_string(c.coins));
    }
}

// A write that cannot reach the disk keeps price and prize together: both read back at
// once, neither is on disk, and the next write of anything saves both.
TEST(CratePay, AFailedWriteLosesNeitherThePriceNorThePrize) {
    TempDir dir;
    const std::string file = (dir.path() / "progress.db").string();
    StoreOpenError error;
    auto store = SqliteStore::open(file, error, 20);
    ASSERT_NE(store, nullptr) << error.reason;
    store->setInts({{"coin", 200}, {"zombieLifeLevel0", 2}});
    {
        Screen s(*store);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        LogCapture log;
        s.open(1, 56);  // the life serum
        EXPECT_EQ(store->getInt("coin"), 140);
        EXPECT_EQ(store->getInt("zombieLifeLevel0"), 3);
        EXPECT_EQ(store->failedWrites(), 1u);
        const auto onDisk = store->saved();
        const Batch saved(onDisk.begin(), onDisk.end());
        EXPECT_EQ(saved.at("coin"), 200);
        EXPECT_EQ(saved.at("zombieLifeLevel0"), 2);
        EXPECT_EQ(saved.count("cratePrize_lifeStep"), 0u);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    store->setInt("musicVolume", 40);  // any later write
    store.reset();
    auto reopened = openProgressStore(dir.str());
    EXPECT_EQ(reopened->getInt("coin"), 140);
    EXPECT_EQ(reopened->getInt("zombieLifeLevel0"), 3);
    EXPECT_EQ(reopened->getInt("cratePrize_lifeStep"), 1);
}

// Over the main menu the crate screen pays from the menu's balance, raises the shown
// type's step, and the menu's counter and rows show both at once.
TEST(CratePay, OverTheMenuTheCounterAndTheRowsFollow) {
    MemoryStore store;
    store.setInt("coin", 500);
    store.setInt("level", 3);
    Screen s(store, "main");
    auto* menu = s.engine.find("gameManage_main")->getComponent<mainManage>();
    ASSERT_NE(menu, nullptr);
    menu->btnNext();  // show type 1
    ASSERT_EQ(menu->shownZombieNum(), 1);
    s.open(3, 66);  // golden crate: the life serum
    EXPECT_EQ(store.getInt("coin"), 200);
    EXPECT_EQ(menu->coinText->text(), "200");
    EXPECT_EQ(store.getInt("zombieLifeLevel1"), 1);
    EXPECT_EQ(menu->shownLifeLevel(), 1);
    EXPECT_EQ(s.opener->lastEffect(), "Life step 1/10 for " + menu->zombieName.at(1));
}
