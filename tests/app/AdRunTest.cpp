#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/Widgets.h"
#include "game/ads/KavixAdsScript.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "game/registerGame.h"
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
        KavixAdsScript* ads = findKavixAds(gameObject().engine());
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

// The shipped game from its boot scene, headless, over a store holding `stored`,
// as `shamble --headless --report json ARGS` runs it.
struct BootRun {
    engine::MemoryStore store;
    engine::Engine engine{std::string(SHAMBLE_SOURCE_DIR) + "/assets"};
    nlohmann::json report;

    BootRun(const std::vector<std::pair<const char*, int>>& stored, std::vector<std::string> args) {
        for (auto [k, v] : stored) store.setInt(k, v);
        engine.setStore(&store);
        game::registerGame(engine);
        std::string error;
        EXPECT_TRUE(engine.scenes().loadBuildList(error)) << error;
        args.insert(args.begin(), {"--headless", "--report", "json"});
        auto o = app::parseOptions(args, error);
        EXPECT_TRUE(o) << error;
        if (!o) return;
        engine::random::seed(1);  // the same level every time: what it pays cannot blur the checks
        app::RunResult r = app::runHeadless(*o, engine);
        EXPECT_EQ(r.exitCode, 0);
        report = r.report;
    }
    const nlohmann::json& ads() const { return report["ads"]; }
};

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

TEST(AdRun, FromBootAdvertsNobodyAskedForWaitForTheFirstWinAndTheCapSkipsTheNextOnes) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> stored;
        std::vector<std::string> args;
        int shown;          // rewarded adverts on screen
        int skippedByCap;
        int held;           // held back from a new player
        const char* scene;  // where the run ends
    };
    const std::vector<std::string> play = {"--seconds", "30", "--press", "/Canvas/BtnPlay@3"};
    std::vector<std::string> playThenBack = play;
    for (const char* a : {"--key", "Escape@6", "--press", "/Canvas/Pause/BtnResume@7", "--key", "Escape@8", "--press",
                          "/Canvas/Pause/BtnMain@9"})
        playThenBack.push_back(a);
    const Case cases[] = {
        {"a fresh store: Play shows none", {}, play, 0, 0, 1, "game"},
        {"stored level 1 still unwon: none", {{"level", 1}}, play, 0, 0, 1, "game"},
        {"level 1 won: Play shows one", {{"level", 2}}, play, 1, 0, 0, "game"},
        {"then a resume and the main menu within 3 minutes: both skipped", {{"level", 2}}, playThenBack, 1, 2, 0, "main"},
        {"a new player's resume and main menu: held back, not capped", {}, playThenBack, 0, 0, 3, "main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BootRun run(c.stored, c.args);
        ASSERT_TRUE(run.ads().is_object()) << run.report.dump();
        EXPECT_EQ(run.report["scene"], c.scene);
        EXPECT_EQ(run.ads()["shown"]["rewarded"], c.shown);
        EXPECT_EQ(run.ads()["shown"]["interstitial"], 0);
        EXPECT_EQ(run.ads()["skippedByCap"], c.skippedByCap);
        EXPECT_EQ(run.ads()["heldForNewPlayer"], c.held);
        EXPECT_EQ(run.ads()["overlayText"], "");
        // A scene change's advert pays nothing; one skipped is not even watched to its end.
        EXPECT_EQ(run.ads()["rewardsPaid"], c.shown);
        EXPECT_EQ(run.store.getInt("playerMoney"), 0);
        ASSERT_EQ(run.report.value("outcome", "none"), "none") << "the level ended: its pauses blur the game time";
        // The advert's eight seconds stopped the game; the pauses stopped it too.
        const double paused = c.args.size() > play.size() ? 2 : 0;
        EXPECT_NEAR(run.report["time"].get<double>(), 30 - 8 * c.shown - paused, 0.1);
    }
}

TEST(AdRun, ASceneChangesAdvertNeverTalksOfARewardWhileTheFreeCoinsOneCountsDownToIt) {
    struct Case {
        const char* press;
        double into;  // seconds into the advert when the run ends and reports
        const char* has;
        bool mentionsReward;
    };
    const Case cases[] = {
        {"/Canvas/BtnPlay@3", 0.5, "Skip in 5", false},
        {"/Canvas/BtnPlay@3", 4.5, "Skip in 1", false},
        {"/Canvas/BtnPlay@3", 5.5, "Grow the biggest horde", false},
        {"/Canvas/BtnPlay@3", 7.9, "Grow the biggest horde", false},
        {"/Canvas/BtnFreeCoins@3", 0.5, "Reward in 8", true},
        {"/Canvas/BtnFreeCoins@3", 7.9, "Reward in 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.press) + " + " + std::to_string(c.into));
        BootRun run({{"level", 2}}, {"--seconds", std::to_string(3 + c.into), "--press", c.press});
        const std::string text = run.ads()["overlayText"].get<std::string>();
        EXPECT_NE(text.find(c.has), std::string::npos) << text;
        EXPECT_EQ(text.find("Reward") != std::string::npos, c.mentionsReward) << text;
        if (!c.mentionsReward && c.into > 5) {
            EXPECT_EQ(text.find("Skip in"), std::string::npos) << "skippable after 5 s: " << text;
        }
    }
}

TEST(AdRun, FreeCoinsWithNoVideoSaysSoAndLooksUnavailableUntilOneHasLoaded) {
    struct Case {
        const char* ads;
        bool press;
        bool noVideoShown;
        bool dimmed;
        int shown;
    };
    const Case cases[] = {
        {"fail", true, true, true, 0},
        {"none", true, true, true, 0},
        {"fail", false, false, true, 0},
        {"house", false, false, false, 0},  // a video loaded: the button looks ready
        {"house", true, false, true, 1},    // the video shows; the next one is loading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ads) + (c.press ? " pressed" : ""));
        std::vector<std::string> args = {"--seconds", "4", "--ads", c.ads};
        if (c.press) args.insert(args.end(), {"--press", "/Canvas/BtnFreeCoins@3"});
        BootRun run({}, args);
        const auto& menu = run.report["menu"];
        ASSERT_TRUE(menu.is_object()) << run.report.dump();
        EXPECT_EQ(menu["noVideoShown"], c.noVideoShown);
        engine::GameObject* button = run.engine.findByPath("/Canvas/BtnFreeCoins");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getComponent<engine::ui::Button>()->dimmed(), c.dimmed);
        EXPECT_EQ(run.ads()["shown"]["rewarded"], c.shown);
        if (c.noVideoShown) {
            engine::GameObject* notice = run.engine.findByPath("/Canvas/NoVideo/Message");
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->getComponent<engine::ui::Text>()->text(), "No video right now, try again soon");
        }
    }
}
