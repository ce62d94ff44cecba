/*
 * Runs the app headless on two small scenes written in the test: the first asks for a rewarded
 * advert and at once loads the second. The JSON report and the store then show whether the reward
 * outlived the scene change. The asking component is created from scene data by its type name, so
 * it must be registered before the run. A separate test covers parsing of the option that picks
 * the provider.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "engine/store/ProgressStore.h"
#include "game/ads/KavixAdsScript.h"
#include "engine/core/SceneManager.h"
#include "support/GameWorld.h"

namespace {

// Asks for a rewarded advert of `rewardType` as soon as one is loaded, once,
// and then, as Play does, loads the next scene at once.
class TestAdAsker : public engine::Component {
public:
    int rewardType = 0;
    std::string thenLoad;
    static void describe(engine::Fields& f) {
        f.field("rewardType", &TestAdAsker::rewardType);
        f.field("thenLoad", &TestAdAsker::thenLoad);
    }
    void update() override {
        KavixAdsScript* ads = findKavixAds();
        // Until the ads object exists and its advert has loaded, each update returns here and the
        // next one tries again. The null checks come first because the later conditions
        // dereference those pointers.
        if (asked_ || !ads || !ads->currentRewarded() || !ads->currentRewarded()->isLoaded()) return;
        asked_ = true;
        ads->ShowRewardedVideo(rewardType);
        if (!thenLoad.empty()) gameObject().engine().scenes().loadScene(thenLoad);
    }

private:
    bool asked_ = false;
};
// The comma expression registers the type during static initialisation and yields true, which
// gives the test a value to assert.
const bool askerRegistered = (engine::ComponentType::registerAs<TestAdAsker>("TestAdAsker"), true);

}  // namespace

TEST(AdRun, AHeadlessAdvertStopsGameTimeButNotTheRunAndPaysAtItsEndAcrossTheSceneLoadAskedWithIt) {
    ASSERT_TRUE(askerRegistered);
    GameWorld w;
    engine::MemoryStore store;
    w.engine.setStore(&store);
    w.assets.resource("KavixAds", R"({"name": "KavixAds", "components": [{"type": "KavixAdsScript",
        "ZovrinInterstitial": ["i"], "ZovrinRewarded": ["r"]}]})");
    // The file names match the entries "r" and "i" listed in the resource above.
    w.assets.write("ads/r.json", R"({"fill": true, "latency": 0.5, "countdown": 2})");
    w.assets.write("ads/i.json", R"({"fill": true, "latency": 0.5, "countdown": 2})");
    w.assets.scene("menu", R"({"name": "menu", "objects": [{"name": "Asker",
        "components": [{"type": "TestAdAsker", "rewardType": 20, "thenLoad": "next"}]}]})");
    w.assets.scene("next", R"({"name": "next", "objects": [{"name": "Street"}]})");
    app::Options o;
    o.headless = true;
    o.scene = "menu";
    // Long enough for 0.5 s of loading, the 2 s countdown and another 0.5 s load after the close.
    o.seconds = 6;
    app::RunResult r = app::runHeadless(o, w.engine);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.report["scene"], "next");
    // Two of the six seconds went to the advert: the game saw four.
    EXPECT_NEAR(r.report["time"].get<double>(), 4.0, 0.05);
    const auto& ads = r.report["ads"];
    EXPECT_EQ(ads["provider"], "house");
    EXPECT_EQ(ads["shown"]["rewarded"], 1);
    EXPECT_EQ(ads["rewardsPaid"], 1);
    EXPECT_EQ(ads["playerMoney"], 20);
    EXPECT_EQ(ads["interstitialLoaded"], true);
    EXPECT_EQ(ads["rewardedLoaded"], true);  // the close loaded the next one
    EXPECT_EQ(store.getInt("coin"), 20);     // no menu in this scene: straight into the store
}

TEST(AdRun, TheAdsOptionNamesTheProvider) {
    std::string error;
    for (const char* p : {"house", "none", "fail"}) {
        auto o = app::parseOptions({"--ads", p}, error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->ads, p);
    }
    EXPECT_EQ(app::parseOptions({}, error)->ads, "house");
    EXPECT_FALSE(app::parseOptions({"--ads", "admob"}, error));
    EXPECT_NE(error.find("unknown provider 'admob'"), std::string::npos);
    // The option given last with no value behind it is refused too.
    EXPECT_FALSE(app::parseOptions({"--ads"}, error));
}
