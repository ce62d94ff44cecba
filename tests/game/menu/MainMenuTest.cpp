#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "game/menu/MenuReport.h"
#include "game/menu/mainManage.h"
#include "game/state/DevMode.h"
#include "support/LevelWorld.h"

using engine::GameObject;
using engine::Key;

namespace {

// The menu as the shipped one wires it, small: every panel, the stage, and the
// level's zombie templates. Type 0 costs 1.25 times the table (12.5 for the first
// life step); types unlock at levels 1 to 5; `types` zombie templates in the roster.
struct MenuWorld : LevelWorld {
    // The number of types sets how long the roster is, which lets a test open a menu with a single
    // type.
    explicit MenuWorld(int types = 5) : types_(types) {
        assets.resource("FX/Birth_fx", R"({"name": "Birth_fx", "components": [{"type": "existTime", "eTime": 1}]})");
        assets.scene("game", R"({"objects": [{"name": "LevelMarker"}]})");
    }

    std::string menuText() const {
        std::string roster;
        for (int i = 0; i < types_; ++i) roster += std::string(i ? ", " : "") + "\"zombie" + std::to_string(i) + "\"";
        auto price = [](const char* row, const char* text) {
            return std::string(R"({"name": ")") + row + R"(", "children": [{"name": "Btn", "components": [{"type": "UiRect"},
                {"type": "Button"}], "children": [{"name": ")" + text + R"(", "components": [{"type": "UiRect"}, {"type": "Text"}]}]}]})";
        };
        auto slider = [](const char* name) {
            return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "UiRect"}, {"type": "Slider", "fillImage": "./Fill"}],
                "children": [{"name": "Fill", "components": [{"type": "UiRect"}, {"type": "Image"}]}]})";
        };
        return R"({"name": "main", "objects": [
          {"name": "Ground", "components": [{"type": "NavGeometry", "shape": "Ground", "size": [20, 0, 20]}]},
          {"name": "Stage", "children": [{"name": "CreatePoint", "position": [0, 0, 1]},
                                         {"name": "Target", "children": [{"name": "A", "position": [1, 0, 0]}]}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Coin", "components": [{"type": "UiRect"}, {"type": "Text"}]},
            {"name": "Skill", "components": [{"type": "UiRect"}, {"type": "Text"}]},
            {"name": "Success", "active": false, "components": [{"type": "UiRect"}, {"type": "Text"}]},
            {"name": "NoMoney", "active": false},
            {"name": "Property", "children": [)" + price("Life", "LifePrice") + ", " + price("Atk", "AtkPrice") + ", " +
               slider("LifeSlider") + ", " + slider("AtkSlider") + R"(]},
            {"name": "Lock", "active": false, "children": [{"name": "Unlock", "components": [{"type": "UiRect"}, {"type": "Text"}]}]},
            )" + progressTexts() + R"(,
            )" + price("Speed", "SpeedPrice") + ", " + slider("SpeedSlider") + R"(]},
          {"name": "gameManage_main", "components": [{"type": "mainManage",
            "coinText": "/Canvas/Coin", "skillText": "/Canvas/Skill", "succesText": "/Canvas/Success",
            "pieceTextLife": "/Canvas/Property/Life/Btn/LifePrice", "pieceTextAtk": "/Canvas/Property/Atk/Btn/AtkPrice",
            "pieceTextSpeed": "/Canvas/Speed/Btn/SpeedPrice",
            "lifeSlider": "/Canvas/Property/LifeSlider", "atkSlider": "/Canvas/Property/AtkSlider",
            "speedSlider": "/Canvas/SpeedSlider", "unlockText": "/Canvas/Lock/Unlock",
            "propertyUI": "/Canvas/Property", "lockText": "/Canvas/Lock", "noMoneyUI": "/Canvas/NoMoney",
            "skillStr": ["bites", "shoots", "rages", "heals", "slams"],
            "zombieXS": [1.25, 1, 1.5, 1, 2], "zombieUnlockLevel": [1, 2, 3, 4, 5],
            "zombieObj": [)" + roster + R"(], "createPoint": "/Stage/CreatePoint", "target": "/Stage/Target",
            "levelText": "/Canvas/Level", "unlockNewText": "/Canvas/News",
            "zombieName": ["Biter", "Shooter", "Berserker", "Healer", "Bruiser"],
            "stepTextLife": "/Canvas/LifeStep", "effectTextLife": "/Canvas/LifeEffect",
            "stepTextAtk": "/Canvas/AtkStep", "effectTextAtk": "/Canvas/AtkEffect",
            "stepTextSpeed": "/Canvas/SpeedStep", "effectTextSpeed": "/Canvas/SpeedEffect"}]}]})";
    }

    static std::string progressTexts() {
        std::string out = R"({"name": "News", "active": false, "components": [{"type": "UiRect"}, {"type": "Text"}]})";
        for (const char* name : {"Level", "LifeStep", "LifeEffect", "AtkStep", "AtkEffect", "SpeedStep", "SpeedEffect"})
            out += std::string(R"(, {"name": ")") + name + R"(", "components": [{"type": "UiRect"}, {"type": "Text"}]})";
        return out;
    }

    bool open() {
        bool ok = load("main", menuText());
        // One frame lets the menu start up, so tests see its labels already filled. After a failed
        // load no frame is run and the caller reports lastError.
        if (ok) frames(1);
        return ok;
    }
    mainManage& menu() { return *engine.find("gameManage_main")->getComponent<mainManage>(); }
    // Asks about the whole chain of parents: a price counts as hidden when its button or panel is
    // off, even if the label itself is active.
    bool shown(const char* path) { return engine.findByPath(path)->activeInHierarchy(); }
    float slider(const char* path) { return engine.findByPath(path)->getComponent<engine::ui::Slider>()->value(); }
    int showcases() {
        int n = 0;
        // A replaced model can still be listed while its removal is pending. Skipping those keeps
        // the count at one right after a respawn.
        for (const auto& o : engine.objects())
            if (o->getComponent<zombie>() && !o->removalPending()) ++n;
        return n;
    }

    int types_;
};

// Counts its object's activations: an appearance that plays on activation starts over at each.
class Activations : public engine::Component {
public:
    int enabled = 0, disabled = 0;
    void onEnable() override { ++enabled; }
    void onDisable() override { ++disabled; }
};
const bool activationsRegistered = (engine::ComponentType::registerAs<Activations>("Activations"), true);

}  // namespace

TEST(MainMenu, StartUpAndPanelsOverAScriptedStore) {
    // A row holds the stored values, the number of browse presses and what the menu should then
    // show. Keys not listed are absent from the store.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> stored;
        int browse;  // btnNext presses (negative: btnPrevious)
        const char* coin;
        const char* life;   // shown price, or null when its panel is hidden
        const char* atk;
        const char* speed;
        float lifeSlider;
        bool locked;
        const char* unlock;
    };
    // Prices are the table entry times the type's factor, rounded down. The first step is 10, so
    // type 2 asks 1.5 x 10 = 15, type 4 asks 2 x 10 = 20, and type 0 asks 12.5, shown as 12.
    const Case cases[] = {
        {"fresh store: type 0, floor of 1.25 x 10", {}, 0, "0", "12", "12", "50", 0, false, ""},
        {"type 2 unlocked at its own level", {{"level", 3}, {"coin", 7}}, 2, "7", "15", "15", "50", 0, false, ""},
        {"type 3 locked one level below", {{"level", 3}}, 3, "0", "10", "10", "50", 0, true, "Unlock at the third level 4"},
        {"previous from type 0 wraps to the last", {{"level", 9}}, -1, "0", "20", "20", "50", 0, false, ""},
        {"life at the top hides its price, attack stays", {{"zombieLifeLevel0", 10}, {"zombieAtkLevel0", 3}, {"speedLevel", 10}},
         0, "0", nullptr, "50", nullptr, 1, false, ""},
        {"a level above the top shows as the top", {{"zombieLifeLevel0", 12}}, 0, "0", nullptr, "12", "50", 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuWorld w;
        for (auto [k, v] : c.stored) w.store.setInt(k, v);
        ASSERT_TRUE(w.open()) << w.lastError;
        // Only one of the two loops runs, depending on the sign of browse; with 0 neither does.
        for (int i = 0; i < c.browse; ++i) w.menu().btnNext();
        for (int i = 0; i > c.browse; --i) w.menu().btnPrevious();
        w.frames(1);
        EXPECT_EQ(w.store.getInt("level"), c.stored.empty() ? 1 : w.store.getInt("level"));
        // Type 0 is recorded as owned in each of these cases, although none of the rows stores
        // that key.
        EXPECT_EQ(w.store.getInt("zombie0"), 1);
        EXPECT_EQ(w.text("/Canvas/Coin"), c.coin);
        auto price = [&](const char* path, const char* want) {
            // A null expectation means the price must be hidden, as at the top of a ladder; its
            // text is then not compared.
            EXPECT_EQ(w.shown(path), want != nullptr) << path;
            if (want) {
                EXPECT_EQ(w.text(path), want);
            }
        };
        // A locked type hides the whole property panel and its prices with it, so there is nothing
        // to compare. The speed price lies outside that panel and is checked in any case.
        if (!c.locked) {
            price("/Canvas/Property/Life/Btn/LifePrice", c.life);
            price("/Canvas/Property/Atk/Btn/AtkPrice", c.atk);
        }
        price("/Canvas/Speed/Btn/SpeedPrice", c.speed);
        EXPECT_FLOAT_EQ(w.slider("/Canvas/Property/LifeSlider"), c.lifeSlider);
        EXPECT_EQ(w.shown("/Canvas/Property"), !c.locked);
        EXPECT_EQ(w.shown("/Canvas/Lock"), c.locked);
        if (c.locked) {
            EXPECT_EQ(w.text("/Canvas/Lock/Unlock"), c.unlock);
        }
        EXPECT_EQ(w.showcases(), 1) << "one showcase model at a time";
    }
}

TEST(MainMenu, BrowsingWrapsBothWaysAndRespawnsTheModelWithItsBirthEffect) {
    // With a single type both directions wrap onto that same type, the smallest roster that
    // browsing has to handle.
    for (int types : {5, 1}) {
        SCOPED_TRACE(types);
        MenuWorld w(types);
        ASSERT_TRUE(w.open()) << w.lastError;
        mainManage& m = w.menu();
        GameObject* first = m.showcase();
        ASSERT_NE(first, nullptr);
        // The showcase model is given the stage's target, not one from a level.
        EXPECT_EQ(first->getComponent<zombie>()->target.get(), w.engine.findByPath("/Stage/Target"));
        m.btnPrevious();
        // Going back from type 0 lands on the last one: 4 of five types, whose skill text is
        // "slams", or 0 again when there is only one.
        EXPECT_EQ(m.shownZombieNum(), types - 1);
        EXPECT_EQ(w.text("/Canvas/Skill"), types == 5 ? "slams" : "bites");
        m.btnNext();
        EXPECT_EQ(m.shownZombieNum(), 0);
        w.frames(1);
        EXPECT_NE(m.showcase(), first) << "every check respawns the model";
        EXPECT_EQ(w.showcases(), 1);
        ASSERT_FALSE(m.showcase()->children().empty());
        // The birth effect is a child of the model, so replacing the model removes it as well and
        // effects cannot pile up while browsing quickly.
        EXPECT_EQ(m.showcase()->children().back()->name(), "Birth_fx") << "the effect goes with the model";
    }
}

TEST(MainMenu, PurchasesTestTheUnroundedPriceTakeItsFloorAndWriteOnlyTheirKeys) {
    struct Case {
        const char* what;
        int coins;
        int type;
        // A pointer to the button method, so the same steps can run for life, attack and speed.
        void (mainManage::*buy)();
        bool bought;
        int coinsAfter;
        const char* key;  // the level key written
    };
    // The comparison uses the exact price and the payment its floor. For 12.5, 12 coins are
    // refused, while 13 are accepted, pay 12 and leave 1. Type 2 life costs 15, so 100 coins
    // become 85.
    const Case cases[] = {
        {"12.5 shows 12 but 12 coins do not buy it", 12, 0, &mainManage::btnUpgradeLife, false, 12, "zombieLifeLevel0"},
        {"13 coins buy it and leave 1", 13, 0, &mainManage::btnUpgradeLife, true, 1, "zombieLifeLevel0"},
        {"exact coins for speed leave 0", 50, 0, &mainManage::btnUpgradeSpeed, true, 0, "speedLevel"},
        {"attack of type 2 (1.5 x 10)", 15, 2, &mainManage::btnUpgradeAtk, true, 0, "zombieAtkLevel2"},
        {"life of type 2 writes zombieLifeLevel2 only", 100, 2, &mainManage::btnUpgradeLife, true, 85, "zombieLifeLevel2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuWorld w;
        // Level 5 unlocks all five types, so a refusal can only come from the coins.
        w.store.setInt("level", 5);
        w.store.setInt("coin", c.coins);
        ASSERT_TRUE(w.open()) << w.lastError;
        for (int i = 0; i < c.type; ++i) w.menu().btnNext();
        // Taken after browsing, right before the purchase, so anything the menu wrote at start-up
        // or while browsing is not blamed on the purchase.
        const auto before = w.store.all();
        (w.menu().*c.buy)();
        EXPECT_EQ(w.menu().coinCount, c.coinsAfter);
        EXPECT_EQ(w.text("/Canvas/Coin"), std::to_string(c.coinsAfter));
        EXPECT_EQ(w.store.getInt("coin"), c.coinsAfter);
        EXPECT_EQ(w.store.getInt(c.key), c.bought ? 1 : 0);
        EXPECT_EQ(w.shown("/Canvas/NoMoney"), !c.bought);
        EXPECT_EQ(w.shown("/Canvas/Success"), c.bought);
        // Nothing but the coins and the bought key changed.
        auto beforeOf = [&](const std::string& key) {
            for (const auto& [bk, bv] : before)
                if (bk == key) return bv;
            // A key that was not there before gives -1, so a purchase that adds a stray key with
            // an ordinary level value fails the comparison.
            return -1;
        };
        for (const auto& [k, v] : w.store.all()) {
            if (k != "coin" && k != c.key) {
                EXPECT_EQ(v, beforeOf(k)) << k;
            }
        }
        if (c.bought) {
            EXPECT_EQ(w.text("/Canvas/Success"), "Upgrade Success\xEF\xBC\x81");
            // Shown again at every purchase, so that its appearance starts over.
            w.engine.findByPath("/Canvas/Success")->setActive(false);
            // Set in the menu's own count, since the first purchase may have left too little for a
            // second. The purchase works from this member, not from the stored coins.
            w.menu().coinCount = 1000;
            (w.menu().*c.buy)();
            EXPECT_TRUE(w.shown("/Canvas/Success"));
        }
    }
}

TEST(MainMenu, TenSpeedStepsCost2750AndTheTopIgnoresAnyFurtherRequest) {
    MenuWorld w;
    w.store.setInt("coin", 3000);
    ASSERT_TRUE(w.open()) << w.lastError;
    // Two requests more than there are steps. Ten of them cost 2750 of the 3000 coins, and the
    // last two must leave the remaining 250 alone.
    for (int i = 0; i < 12; ++i) w.menu().btnUpgradeSpeed();
    EXPECT_EQ(w.store.getInt("coin"), 250);
    EXPECT_EQ(w.store.getInt("speedLevel"), 10);
    EXPECT_FLOAT_EQ(w.slider("/Canvas/SpeedSlider"), 1);
    EXPECT_FALSE(w.shown("/Canvas/Speed/Btn/SpeedPrice"));
    EXPECT_FALSE(w.shown("/Canvas/Speed/Btn")) << "the buy button goes with its price";
    // The same at the top of a life ladder, whatever path asks.
    w.store.setInt("zombieLifeLevel0", 10);
    // The level was written behind the menu's back, so check has to run first for the labels and
    // the buy button to follow it.
    w.menu().check();
    w.menu().btnUpgradeLife();
    EXPECT_EQ(w.store.getInt("zombieLifeLevel0"), 10);
    EXPECT_EQ(w.store.getInt("coin"), 250);
}

// Every step of every ladder: the price shown before it, the coins it takes, the level
// it stores; the price goes once the top is reached.
TEST(MainMenu, EveryStepOfEachPriceLadderShowsAndTakesItsOwnPrice) {
    using Steps = std::vector<int>;
    struct Case {
        const char* what;
        int type;
        void (mainManage::*buy)();
        const char* key;
        const char* priceText;
        Steps prices;
    };
    const Case cases[] = {
        {"speed", 0, &mainManage::btnUpgradeSpeed, "speedLevel", "/Canvas/Speed/Btn/SpeedPrice",
         {50, 100, 150, 200, 250, 300, 350, 400, 450, 500}},
        {"life of type 0, 1.25 x the table", 0, &mainManage::btnUpgradeLife, "zombieLifeLevel0",
         "/Canvas/Property/Life/Btn/LifePrice", {12, 25, 37, 50, 62, 75, 87, 100, 112, 125}},
        {"attack of type 0", 0, &mainManage::btnUpgradeAtk, "zombieAtkLevel0", "/Canvas/Property/Atk/Btn/AtkPrice",
         {12, 25, 37, 50, 62, 75, 87, 100, 112, 125}},
        {"life of type 2, 1.5 x the table", 2, &mainManage::btnUpgradeLife, "zombieLifeLevel2",
         "/Canvas/Property/Life/Btn/LifePrice", {15, 30, 45, 60, 75, 90, 105, 120, 135, 150}},
        {"attack of type 2", 2, &mainManage::btnUpgradeAtk, "zombieAtkLevel2", "/Canvas/Property/Atk/Btn/AtkPrice",
         {15, 30, 45, 60, 75, 90, 105, 120, 135, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuWorld w;
        w.store.setInt("level", 5);
        w.store.setInt("coin", 10000);
        ASSERT_TRUE(w.open()) << w.lastError;
        for (int i = 0; i < c.type; ++i) w.menu().btnNext();
        for (size_t step = 0; step < c.prices.size(); ++step) {
            SCOPED_TRACE(step);
            ASSERT_TRUE(w.shown(c.priceText));
            EXPECT_EQ(w.text(c.priceText), std::to_string(c.prices[step]));
            const int before = w.menu().coinCount;
            (w.menu().*c.buy)();
            EXPECT_EQ(before - w.menu().coinCount, c.prices[step]);
            EXPECT_EQ(w.store.getInt("coin"), w.menu().coinCount);
            EXPECT_EQ(w.store.getInt(c.key), static_cast<int>(step) + 1);
        }
        EXPECT_FALSE(w.shown(c.priceText));
    }
}

// A purchase made while the confirmation is still up hides it and shows it again, so
// that it plays anew; for every kind of purchase.
TEST(MainMenu, TheConfirmationStartsOverAtEveryPurchaseEvenWhileShown) {
    ASSERT_TRUE(activationsRegistered);
    for (void (mainManage::*buy)() : {&mainManage::btnUpgradeSpeed, &mainManage::btnUpgradeLife, &mainManage::btnUpgradeAtk}) {
        MenuWorld w;
        w.store.setInt("coin", 1000);
        ASSERT_TRUE(w.open()) << w.lastError;
        Activations& seen = w.engine.findByPath("/Canvas/Success")->addComponent<Activations>();
        (w.menu().*buy)();
        EXPECT_TRUE(w.shown("/Canvas/Success"));
        const int enabled = seen.enabled, disabled = seen.disabled;
        (w.menu().*buy)();
        EXPECT_TRUE(w.shown("/Canvas/Success"));
        EXPECT_EQ(seen.disabled, disabled + 1);
        EXPECT_EQ(seen.enabled, enabled + 1);
    }
}

TEST(MainMenu, DeveloperKeysActOnlyInDeveloperMode) {
    struct Case {
        bool dev;
        std::vector<Key> keys;
        int startCoin;
        int coin;        // stored after the frame; -1: the store is empty
        const char* coinText;
    };
    const Case cases[] = {
        {true, {Key::Insert}, 100, 1100, "1100"},
        {true, {Key::Delete, Key::Insert}, 100, -1, "100"},  // only the store is cleared
        {false, {Key::Insert}, 100, 100, "100"},
        {false, {Key::Delete, Key::Insert}, 100, 100, "100"},
        {true, {Key::Insert}, INT_MAX - 10, INT_MAX, "2147483647"},  // stops at the limit, never wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dev ? "dev" : "player") + " keys " + std::to_string(c.keys.size()) + " from " +
                     std::to_string(c.startCoin));
        MenuWorld w;
        w.engine.service<DevMode>().on = c.dev;
        w.store.setInt("coin", c.startCoin);
        ASSERT_TRUE(w.open()) << w.lastError;
        for (Key k : c.keys) w.engine.input().press(k);
        w.frames(1);
        if (c.coin < 0) {
            EXPECT_TRUE(w.store.all().empty());
        } else {
            EXPECT_EQ(w.store.getInt("coin"), c.coin);
        }
        EXPECT_EQ(w.text("/Canvas/Coin"), c.coinText);
    }
}

TEST(MainMenu, PlayWithNoAdvertLoadedLoadsTheLevelAtOnce) {
    MenuWorld w;
    ASSERT_TRUE(w.open()) << w.lastError;
    w.menu().btnPlay();
    // One frame is enough for the requested scene to become active, so the play button adds no
    // delay of its own when there is no advert to show.
    w.frames(1);
    EXPECT_EQ(w.engine.scenes().activeScene(), "game");
    EXPECT_NE(w.engine.find("LevelMarker"), nullptr);
}

// The rows say the step and what the next one does, in the unit's own numbers: the
// showcase model computes its player life and attack as every zombie does, and the
// row's first figure must be that value. The fixture's type 0 has life 100 and
// attack 10, type 2 life 35.
TEST(MainMenu, LevelAndUpgradeRowsShowTheStoredProgress) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> stored;
        int browse;
        const char* level;
        const char* lifeStep;
        const char* life;
        const char* atkStep;
        const char* atk;
        const char* speedStep;
        const char* speed;
    };
    const Case cases[] = {
        {"fresh store", {}, 0, "Level 1", "0/10", "Life 100 \u2192 110", "0/10", "Attack 10 \u2192 11", "0/10",
         "Speed 3.0 \u2192 3.3"},
        {"part way", {{"level", 7}, {"zombieLifeLevel0", 3}, {"zombieAtkLevel0", 9}, {"speedLevel", 4}}, 0, "Level 7",
         "3/10", "Life 130 \u2192 140", "9/10", "Attack 19 \u2192 20", "4/10", "Speed 4.2 \u2192 4.5"},
        {"a fractional life shows its tenth", {{"level", 3}, {"zombieLifeLevel2", 5}}, 2, "Level 3", "5/10",
         "Life 52.5 \u2192 56", "0/10", "Attack 10 \u2192 11", "0/10", "Speed 3.0 \u2192 3.3"},
        {"at the top", {{"level", 12}, {"zombieLifeLevel0", 10}, {"speedLevel", 10}}, 0, "Level 12", "10/10",
         "Life 200 (top)", "0/10", "Attack 10 \u2192 11", "10/10", "Speed 6.0 (top)"},
        {"another type's steps do not show", {{"level", 2}, {"zombieLifeLevel0", 4}}, 1, "Level 2", "0/10",
         "Life 100 \u2192 110", "0/10", "Attack 10 \u2192 11", "0/10", "Speed 3.0 \u2192 3.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuWorld w;
        for (auto [k, v] : c.stored) w.store.setInt(k, v);
        ASSERT_TRUE(w.open()) << w.lastError;
        for (int i = 0; i < c.browse; ++i) w.menu().btnNext();
        w.frames(1);
        EXPECT_EQ(w.text("/Canvas/Level"), c.level);
        EXPECT_EQ(w.text("/Canvas/LifeStep"), c.lifeStep);
        EXPECT_EQ(w.text("/Canvas/LifeEffect"), c.life);
        EXPECT_EQ(w.text("/Canvas/AtkStep"), c.atkStep);
        EXPECT_EQ(w.text("/Canvas/AtkEffect"), c.atk);
        EXPECT_EQ(w.text("/Canvas/SpeedStep"), c.speedStep);
        EXPECT_EQ(w.text("/Canvas/SpeedEffect"), c.speed);

        // "Life 130 → 140": the first figure is what the unit itself computes.
        const zombie* model = w.menu().showcase()->getComponent<zombie>();
        EXPECT_FLOAT_EQ(std::stof(w.text("/Canvas/LifeEffect").substr(5)), model->HP_player);
        EXPECT_FLOAT_EQ(std::stof(w.text("/Canvas/AtkEffect").substr(7)), model->atkCount_player);

        nlohmann::json report;
        game::writeMenuReport(w.engine, report);
        EXPECT_EQ(report["menu"]["levelText"], c.level);
        EXPECT_EQ(report["menu"]["upgrades"]["life"]["step"], c.lifeStep);
        EXPECT_EQ(report["menu"]["upgrades"]["life"]["effect"], c.life);
        EXPECT_EQ(report["menu"]["upgrades"]["atk"]["effect"], c.atk);
        EXPECT_EQ(report["menu"]["upgrades"]["speed"]["step"], c.speedStep);
    }
}

TEST(MainMenu, APurchaseMovesItsRowOnAStep) {
    MenuWorld w;
    w.store.setInt("coin", 1000);
    ASSERT_TRUE(w.open()) << w.lastError;
    w.menu().btnUpgradeLife();
    w.menu().btnUpgradeSpeed();
    w.frames(1);
    EXPECT_EQ(w.text("/Canvas/LifeStep"), "1/10");
    EXPECT_EQ(w.text("/Canvas/LifeEffect"), "Life 110 \u2192 120");
    EXPECT_EQ(w.text("/Canvas/AtkStep"), "0/10");
    EXPECT_EQ(w.text("/Canvas/SpeedStep"), "1/10");
    EXPECT_EQ(w.text("/Canvas/SpeedEffect"), "Speed 3.3 \u2192 3.6");
}

// Each opening of the menu is a fresh world over the store the last one left, as a
// restart is; the fixture's types unlock at levels 1 to 5.
TEST(MainMenu, AnUnlockedTypeIsAnnouncedOnceAfterTheWinThatUnlockedIt) {
    struct Visit {
        const char* what;
        int level;         // stored before the visit, as a win leaves it; 0 leaves it as it is
        const char* news;  // the notice, "" when none shows
    };
    const Visit visits[] = {
        {"a new player starts with the biter", 0, ""},
        {"after the first win", 2, "New zombie unlocked: Shooter"},
        {"the same level again, after a restart", 0, ""},
        {"a loss changes nothing", 2, ""},
        {"two wins without the menu between", 4, "New zombies unlocked: Berserker, Healer"},
        {"past the last unlock", 9, "New zombie unlocked: Bruiser"},
        {"nothing left to unlock", 10, ""},
    };
    std::vector<std::pair<std::string, int>> kept;
    for (const Visit& v : visits) {
        SCOPED_TRACE(v.what);
        MenuWorld w;
        for (const auto& [k, value] : kept) w.store.setInt(k, value);
        if (v.level) w.store.setInt("level", v.level);
        ASSERT_TRUE(w.open()) << w.lastError;
        EXPECT_EQ(w.shown("/Canvas/News"), v.news[0] != 0);
        if (v.news[0]) {
            EXPECT_EQ(w.text("/Canvas/News"), v.news);
        }
        nlohmann::json report;
        game::writeMenuReport(w.engine, report);
        EXPECT_EQ(report["menu"]["unlockNews"], v.news);
        kept = w.store.all();
    }
}

TEST(MainMenu, AnOldStoreWithoutTheAnnouncementKeyHearsOfEverythingOnce) {
    MenuWorld w;
    w.store.setInt("level", 3);
    ASSERT_TRUE(w.open()) << w.lastError;
    EXPECT_EQ(w.text("/Canvas/News"), "New zombies unlocked: Shooter, Berserker");
    EXPECT_EQ(w.store.getInt("unlockAnnounced"), 3);
}
