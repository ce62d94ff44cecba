#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdService.h"
#include "engine/ads/ScriptedProvider.h"
#include "engine/core/Log.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/Widgets.h"
#include "game/ads/KavixAdsScript.h"
#include "game/ads/MenuWallet.h"
#include "support/GameWorld.h"
#include "support/LevelWorld.h"
#include "support/RecordingStore.h"

using engine::LogLevel;
using engine::ads::AdKind;

namespace {

// Stands in for the main menu's manager: a balance and its text.
class TestMenuManager : public engine::Component {
public:
    // The wallet lookup hands out the address of this field, so a reward changes the balance in
    // place.
    int coinCount = 0;
    engine::Ref<engine::ui::Text> coinText;
    static void describe(engine::Fields& f) {
        f.field("coinCount", &TestMenuManager::coinCount);
        f.field("coinText", &TestMenuManager::coinText);
    }
};
// Runs during static initialisation, so the type name is known before a scene file asks for it.
const bool menuRegistered = (engine::ComponentType::registerAs<TestMenuManager>("TestMenuManager"), true);

// Two unit ids of each kind on the scripted provider; "menu" holds a balance
// of 100 on "gameManage_main", "level" holds none.
struct AdWorld : GameWorld {
    RecordingStore store;
    std::shared_ptr<engine::ads::ScriptedProvider> provider = std::make_shared<engine::ads::ScriptedProvider>();
    // The engine lives in the base class, so it already exists when this reference is bound.
    engine::ads::AdService& ads = engine.service<engine::ads::AdService>();
    KavixAdsScript* controller = nullptr;

    // The store, provider and wallet lookup are in place before the controller is created, and it
    // starts only in the first frame at the end.
    explicit AdWorld(int isShowAds = 1) {
        EXPECT_TRUE(menuRegistered);
        engine.setStore(&store);
        ads.setProvider(provider);
        // The lookup tells a menu from other objects by its component; an object without one
        // yields no wallet.
        setMenuWalletLookup([](engine::GameObject& o) -> std::optional<MenuWallet> {
            auto* m = o.getComponent<TestMenuManager>();
            if (!m) return std::nullopt;
            return MenuWallet{&m->coinCount, m->coinText.get()};
        });
        assets.resource("KavixAds", R"({"name": "KavixAds", "components": [{"type": "KavixAdsScript",
            "ZovrinInterstitial": ["i0", "i1"], "ZovrinRewarded": ["r0", "r1"], "isShowAds": )" +
                                        std::to_string(isShowAds) + "}]}");
        assets.scene("menu", R"({"name": "menu", "objects": [
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
              {"name": "Coins", "components": [{"type": "UiRect"}, {"type": "Text", "text": "100"}]}]},
            {"name": "gameManage_main", "components": [{"type": "TestMenuManager", "coinCount": 100,
              "coinText": "/Canvas/Coins"}]}]})");
        assets.scene("level", R"({"name": "level", "objects": [{"name": "Ground"}]})");
        engine::GameObject* o = createKavixAds(engine);
        EXPECT_NE(o, nullptr);
        // A fatal assertion cannot be used in a constructor, so a failed creation is reported
        // above and leaves this null.
        controller = o ? o->getComponent<KavixAdsScript>() : nullptr;
        frame();  // first tick: the controller starts
    }
    // The lookup is set through a free function and not held by this world, so it is cleared here
    // to keep it from reaching into later tests.
    ~AdWorld() { setMenuWalletLookup(nullptr); }

    // One frame as the runner makes it: notifications between ticks, no tick under an advert.
    void frame() {
        // Notifications go first, so an advert that closes in this call lets the engine tick in
        // the same frame.
        ads.frame(1.0f / 60);
        if (!ads.covering()) engine.tick(1.0f / 60);
    }
    // A failed assertion leaves only this helper, not the test that called it.
    void go(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(engine.scenes().loadSceneNow(scene, error)) << error;
        frame();
    }
    // Finishes the latest open load of a kind, then lets its notification arrive.
    void finish(AdKind kind, bool filled) {
        // Fails when no load of this kind is open. A fallback load starts during the frame below,
        // which is why two calls in a row can answer the first id and then the second.
        ASSERT_TRUE(provider->finishLoad(kind, filled));
        frame();
    }
    std::vector<std::string> loadedIds(AdKind kind) const {
        std::vector<std::string> ids;
        for (const auto& l : provider->loads())
            if (l.kind == kind) ids.push_back(l.unitId);
        return ids;
    }
    int index(AdKind kind) const {
        return kind == AdKind::Rewarded ? controller->rewardedAdIndex : controller->interstitialIndex;
    }
    // Looked up afresh on each call, since a scene change removes the menu; null once it is gone.
    TestMenuManager* menu() {
        engine::GameObject* m = engine.find("gameManage_main");
        return m ? m->getComponent<TestMenuManager>() : nullptr;
    }
};

}  // namespace

TEST(AdController, UnitIdFallbackWalksTheListStopsAtItsEndAndKeepsTheIdThatWorked) {
    struct Case {
        const char* what;
        AdKind kind;
        std::vector<bool> outcomes;  // filled or not, one per load in turn
        std::vector<std::string> ids;
        int indexAfter;
        std::string idAfterNextSceneLoad;
    };
    // The kinds differ after a fallback that worked. When the second id loads, the interstitial
    // index stays at 1 and the next scene load asks for i1, while the rewarded index is back at 0
    // and asks for r0. When both ids fail, either index returns to 0.
    const Case cases[] = {
        {"rewarded, both ids fail", AdKind::Rewarded, {false, false}, {"r0", "r1"}, 0, "r0"},
        {"rewarded, second id loads", AdKind::Rewarded, {false, true}, {"r0", "r1"}, 0, "r0"},
        {"interstitial, second id loads", AdKind::Interstitial, {false, true}, {"i0", "i1"}, 1, "i1"},
        {"interstitial, both ids fail", AdKind::Interstitial, {false, false}, {"i0", "i1"}, 0, "i0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdWorld w;
        w.go("level");  // a scene load starts one load of each kind
        for (bool filled : c.outcomes) w.finish(c.kind, filled);
        // Spare frames give an unwanted further attempt time to show up in the list of loads.
        for (int i = 0; i < 3; ++i) w.frame();
        EXPECT_EQ(w.loadedIds(c.kind), c.ids);  // and no attempt after the last id
        EXPECT_EQ(w.index(c.kind), c.indexAfter);
        w.go("level");
        // Exactly one more load: the new scene asks once and does not walk the list again.
        ASSERT_EQ(w.loadedIds(c.kind).size(), c.ids.size() + 1);
        EXPECT_EQ(w.loadedIds(c.kind).back(), c.idAfterNextSceneLoad);
    }
}

TEST(AdController, InterstitialIndexGoesBackToZeroWhenItOpensAndACloseLoadsAfresh) {
    AdWorld w;
    w.go("level");
    w.finish(AdKind::Interstitial, false);
    w.finish(AdKind::Interstitial, true);
    EXPECT_EQ(w.controller->interstitialIndex, 1);
    w.controller->ShowInterstitial();
    EXPECT_EQ(w.provider->shows(), std::vector<std::string>{"i1"});
    // Opening and closing get a frame each, so the index can be seen to change on the opening
    // alone. The load after the close then starts from i0 although i1 was the advert shown.
    w.provider->open();
    w.frame();
    EXPECT_EQ(w.controller->interstitialIndex, 0);
    w.provider->close();
    w.frame();
    EXPECT_EQ(w.loadedIds(AdKind::Interstitial).back(), "i0");
    EXPECT_EQ(w.controller->interstitialShown(), 1);
}

TEST(AdController, RewardPaysTheRequestedTypeIntoTheMenuOrTheStoreAndAlwaysWritesPlayerMoney) {
    struct Case {
        const char* what;
        int type;
        bool leaveMenuWhileShowing;
        int menuCoins;           // the menu's balance after the reward (when still there)
        const char* coinText;
        int storedCoin;          // "coin" after the reward; 50 before
        int playerMoney;         // absent before
    };
    const Case cases[] = {
        {"20 coins into the menu", 20, false, 120, "120", 120, 20},
        {"type 0 pays nothing", 0, false, 100, "100", 50, 0},
        {"20 coins with the menu gone", 20, true, 0, "", 70, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdWorld w;
        w.store.setInt("coin", 50);
        w.go("menu");
        w.finish(AdKind::Rewarded, true);
        w.controller->ShowRewardedVideo(c.type);
        ASSERT_EQ(w.provider->shows().size(), 1u);
        EXPECT_TRUE(w.ads.covering());
        w.provider->open();
        w.frame();
        if (c.leaveMenuWhileShowing) w.go("level");
        engine::LogCapture log;
        const auto* shown = w.controller->currentRewarded();
        const size_t loadsBefore = w.loadedIds(AdKind::Rewarded).size();
        w.provider->earnReward();
        w.provider->close();
        w.frame();
        if (!c.leaveMenuWhileShowing) {
            ASSERT_NE(w.menu(), nullptr);
            EXPECT_EQ(w.menu()->coinCount, c.menuCoins);
            EXPECT_EQ(w.menu()->coinText->text(), c.coinText);
        } else {
            EXPECT_TRUE(log.contains(LogLevel::Info, "no main menu to pay 20 coins"));
        }
        EXPECT_EQ(w.store.getInt("coin"), c.storedCoin);
        EXPECT_TRUE(w.store.has("playerMoney"));
        EXPECT_EQ(w.store.getInt("playerMoney"), c.playerMoney);
        // The rewarded index, as a bare number.
        EXPECT_EQ(std::count_if(log.entries().begin(), log.entries().end(),
                                [](const engine::LogEntry& e) { return e.level == LogLevel::Info && e.message == "0"; }),
                  1);
        EXPECT_EQ(log.count(LogLevel::Warning) + log.count(LogLevel::Error), 0);
        EXPECT_EQ(w.controller->rewardsPaid(), 1);
        EXPECT_FALSE(w.ads.covering());
        // The close loads afresh, once, with a new advert object.
        EXPECT_EQ(w.loadedIds(AdKind::Rewarded).size(), loadsBefore + 1);
        EXPECT_EQ(w.loadedIds(AdKind::Rewarded).back(), "r0");
        EXPECT_NE(w.controller->currentRewarded(), shown);
        EXPECT_FALSE(w.controller->currentRewarded()->isLoaded());
    }
}

// Near the int limit a reward stops there; the coins and the running total go
// to the store in one write, so neither can be kept without the other.
TEST(AdController, ARewardNearTheIntLimitSaturatesAndWritesCoinAndPlayerMoneyTogether) {
    for (bool menuGone : {false, true}) {
        SCOPED_TRACE(menuGone ? "menu gone" : "into the menu");
        AdWorld w;
        w.store.setInt("coin", INT_MAX - 5);
        w.store.setInt("playerMoney", INT_MAX - 5);
        w.go("menu");
        w.menu()->coinCount = INT_MAX - 5;
        w.finish(AdKind::Rewarded, true);
        w.controller->ShowRewardedVideo(20);
        w.provider->open();
        w.frame();
        if (menuGone) w.go("level");
        const size_t before = w.store.batches.size();
        w.provider->earnReward();
        w.frame();
        EXPECT_EQ(w.store.getInt("coin"), INT_MAX);
        EXPECT_EQ(w.store.getInt("playerMoney"), INT_MAX);
        if (!menuGone) {
            EXPECT_EQ(w.menu()->coinCount, INT_MAX);
            EXPECT_EQ(w.menu()->coinText->text(), std::to_string(INT_MAX));
        }
        ASSERT_EQ(w.store.batches.size(), before + 1);
        RecordingStore::Batch together{{"coin", INT_MAX}, {"playerMoney", INT_MAX}};
        EXPECT_EQ(w.store.batches.back(), together);
    }
}

TEST(AdController, NothingShowsBeforeALoadAndInterstitialsStayOffUnlessIsShowAdsIsOne) {
    for (int isShowAds : {0, 2}) {
        SCOPED_TRACE(isShowAds);
        AdWorld w(isShowAds);
        w.go("menu");
        {
            engine::LogCapture log;
            w.controller->ShowRewardedVideo(20);
            w.controller->ShowInterstitial();
            w.frame();
            EXPECT_TRUE(w.provider->shows().empty());
            EXPECT_TRUE(log.entries().empty());
            EXPECT_EQ(w.controller->rewardedType, 20);
            EXPECT_EQ(w.loadedIds(AdKind::Rewarded).size(), 1u);  // the request started no load
        }
        w.finish(AdKind::Interstitial, true);
        w.finish(AdKind::Rewarded, true);
        w.controller->ShowInterstitial();
        EXPECT_TRUE(w.provider->shows().empty());
        w.controller->ShowRewardedVideo(0);
        EXPECT_EQ(w.provider->shows(), std::vector<std::string>{"r0"});
    }
}

TEST(AdController, TheLaterOfTwoMenuLoadsReplacesTheEarlierAdvert) {
    AdWorld w;
    w.go("menu");
    // This pointer is only compared, never followed, since the second load replaces the advert it
    // points to.
    const engine::ads::RewardedAd* first = w.controller->currentRewarded();
    w.controller->LoadRewardedAd();  // the menu's own start-up
    const engine::ads::RewardedAd* second = w.controller->currentRewarded();
    EXPECT_NE(first, second);
    ASSERT_EQ(w.loadedIds(AdKind::Rewarded).size(), 2u);
    w.finish(AdKind::Rewarded, true);  // the later load
    EXPECT_TRUE(w.controller->currentRewarded()->isLoaded());
    // The dropped advert's load comes to nothing.
    EXPECT_FALSE(w.provider->finishLoad(AdKind::Rewarded, false));
    w.frame();
    // Had the dropped advert's failure been heard, the index would have moved on and a third load
    // would have started.
    EXPECT_EQ(w.controller->rewardedAdIndex, 0);
    EXPECT_EQ(w.loadedIds(AdKind::Rewarded).size(), 2u);
}

TEST(AdController, ARequestWithNoAdControllerWarnsOnceAndTheSceneChangeGoesAhead) {
    GameWorld w;
    engine::MemoryStore store;
    w.engine.setStore(&store);
    w.assets.scene("level", R"({"name": "level", "objects": [{"name": "Ground"}]})");
    ASSERT_TRUE(w.load("level", R"({"name": "level", "objects": [{"name": "Ground"}]})"));
    engine::LogCapture log;
    requestRewardedVideo(findKavixAds(w.engine), 0, "btnRestart");
    w.engine.scenes().loadScene("level");
    w.frames(2);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "btnRestart"));
    EXPECT_EQ(w.engine.scenes().loadCount(), 2);
}

TEST(AdController, TheLevelHoldsTheKeptControllerAndStartsQuietlyWithoutOne) {
    for (bool withAds : {true, false}) {
        SCOPED_TRACE(withAds ? "with KavixAds" : "without");
        LevelWorld level;
        level.assets.resource("KavixAds", R"({"name": "KavixAds", "components": [{"type": "KavixAdsScript",
            "ZovrinInterstitial": ["i0"], "ZovrinRewarded": ["r0"]}]})");
        KavixAdsScript* controller = nullptr;
        if (withAds) controller = createKavixAds(level.engine)->getComponent<KavixAdsScript>();
        engine::LogCapture log;
        ASSERT_TRUE(level.start());
        EXPECT_EQ(level.manager().kavixAds.get(), controller);
        EXPECT_EQ(log.count(LogLevel::Warning) + log.count(LogLevel::Error), 0);
        // The controller outlives a reload of the level and the new level finds it again.
        ASSERT_TRUE(level.start());
        EXPECT_EQ(level.manager().kavixAds.get(), controller);
        EXPECT_EQ(findKavixAds(level.engine), controller);
    }
}
