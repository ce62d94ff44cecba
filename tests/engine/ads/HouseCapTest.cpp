#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdService.h"
#include "engine/ads/HousePolicy.h"
#include "engine/ads/HouseProvider.h"
#include "engine/core/Log.h"
#include "../ui/RecordingPainter.h"
#include "support/TempAssets.h"

using namespace engine::ads;

TEST(HousePolicy, BadFilesNameTheFileLineAndFieldAndTheShippedOneIsTheDesignersCap) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"{\n  \"unaskedEvery\": -1\n}", "policy.json:2: /unaskedEvery: expected seconds"},
        {R"({"skipAfter": "5"})", "/skipAfter: expected seconds"},
        {R"({"skipAfter": 1e9})", "/skipAfter: expected seconds"},
        {"{\n  \"skipAfter\": 5,\n  \"capEvery\": 3\n}", "policy.json:3: /capEvery: unknown field 'capEvery'"},
        {"[180]", "expected an object"},
        {"{\"unaskedEvery\": ", "policy.json:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(parseHousePolicy("policy.json", c.text, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    auto p = parseHousePolicy("policy.json", R"({"_": "note", "unaskedEvery": 60})", error);
    ASSERT_TRUE(p) << error;
    EXPECT_FLOAT_EQ(p->unaskedEvery, 60);
    EXPECT_FLOAT_EQ(p->skipAfter, 5);  // untouched fields keep their default

    const HousePolicy shipped = loadHousePolicy(std::string(SHAMBLE_SOURCE_DIR) + "/assets", error = "");
    EXPECT_EQ(error, "");
    EXPECT_FLOAT_EQ(shipped.unaskedEvery, 180);
    EXPECT_FLOAT_EQ(shipped.skipAfter, 5);

    // A broken file on disk: said once, by file and field, and the default cap still holds.
    TempAssets assets;
    assets.write("ads/house-policy.json", "{\n  \"unaskedEvery\": \"often\"\n}");
    engine::LogCapture log;
    HouseProvider house(assets.root());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "house-policy.json:2: /unaskedEvery: expected seconds"));
    EXPECT_FLOAT_EQ(house.policy().unaskedEvery, 180);
}

namespace {

// The house provider with a clock of play the test sets, a rewarded unit "r"
// (4 s, closable after 2 s when it pays) and an interstitial unit "i" (4 s);
// both load in half a second. The cap: one unasked advert per 10 s of play,
// skippable after 3 s.
struct CappedAds {
    TempAssets assets;
    AdService service;
    std::shared_ptr<HouseProvider> house;
    double play = 0;
    bool newPlayer = false;
    std::vector<std::string> heard;

    explicit CappedAds(bool ownClock = false) {
        assets.write("ads/r.json", R"({"fill": true, "latency": 0.5, "countdown": 4, "closeAfter": 2,
            "headline": "Grow", "caption": "Bite them all"})");
        assets.write("ads/i.json", R"({"fill": true, "latency": 0.5, "countdown": 4, "headline": "Shamble"})");
        house = std::make_shared<HouseProvider>(assets.root());
        house->setAutoClose(true);
        house->setPolicy({.unaskedEvery = 10, .skipAfter = 3});
        house->setNewPlayer([this] { return newPlayer; });
        if (!ownClock) house->setPlayClock([this] { return play; });
        service.setProvider(house);
    }
    void seconds(float s) {
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) service.frame(1.0f / 60);
    }
    std::shared_ptr<Advert> loaded(AdKind kind) {
        std::shared_ptr<Advert> ad;
        if (kind == AdKind::Rewarded) {
            auto r = service.createRewarded("r");
            r->onAdFailedToShow += [this](Advert*, const AdEventArgs& a) { heard.push_back("failedToShow: " + a.message); };
            r->onUserEarnedReward += [this](Advert*, const AdEventArgs&) { heard.push_back("reward"); };
            ad = r;
        } else {
            ad = service.createInterstitial("i");
        }
        ad->onAdOpening += [this](Advert*, const AdEventArgs&) { heard.push_back("opening"); };
        ad->onAdClosed += [this](Advert*, const AdEventArgs&) { heard.push_back("closed"); };
        ad->loadAd(AdRequest::Builder().build());
        seconds(0.6f);
        return ad;
    }
};

}  // namespace

TEST(HouseCap, AdvertsNobodyAskedForWaitForTheFirstWinThenComeAtMostOncePerCapOfPlay) {
    struct Step {
        const char* what;
        double play;
        bool newPlayer;
        AdKind kind;
        bool offersReward;
        bool shows;
        int skippedByCap;  // after the step
    };
    const Step steps[] = {
        {"a new player's scene change: held back", 0, true, AdKind::Rewarded, false, false, 0},
        {"a new player's resume: held back", 0, true, AdKind::Interstitial, false, false, 0},
        {"a new player asks for a video: it shows", 0, true, AdKind::Rewarded, true, true, 0},
        {"past the first win: the first unasked one shows", 1, false, AdKind::Rewarded, false, true, 0},
        {"9 s of play later: skipped", 10, false, AdKind::Rewarded, false, false, 1},
        {"an interstitial shares the cap", 10.9, false, AdKind::Interstitial, false, false, 2},
        {"asked for within the cap: shows", 10.9, false, AdKind::Rewarded, true, true, 2},
        {"and did not restart the cap: 10 s after the last unasked one", 11, false, AdKind::Interstitial, false, true, 2},
        {"the cap counts from that one", 20.5, false, AdKind::Rewarded, false, false, 3},
        {"held back again after the progress is cleared, not counted as capped", 30, true, AdKind::Rewarded, false,
         false, 3},
        {"a full cap later", 21.5, false, AdKind::Rewarded, false, true, 3},
    };
    CappedAds ads;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ads.play = s.play;
        ads.newPlayer = s.newPlayer;
        auto ad = ads.loaded(s.kind);
        ASSERT_TRUE(ad->isLoaded());
        ads.heard.clear();
        ad->show({.offersReward = s.offersReward});
        ads.service.deliver();
        EXPECT_EQ(ads.service.covering(), s.shows);
        EXPECT_EQ(ads.house->skippedByCap(), s.skippedByCap);
        if (s.shows) {
            ASSERT_FALSE(ads.heard.empty());
            EXPECT_EQ(ads.heard[0], "opening");
            ads.seconds(4.1f);  // headless: it closes itself at its end
            EXPECT_FALSE(ads.service.covering());
        } else {
            // Declined: no opening, nothing paid, and it stays loaded for a later request.
            EXPECT_TRUE(ad->isLoaded());
            ads.seconds(4.1f);
            for (const std::string& h : ads.heard) {
                EXPECT_NE(h, "opening");
                EXPECT_NE(h, "reward");
            }
            if (s.kind == AdKind::Rewarded) {
                ASSERT_EQ(ads.heard.size(), 1u);
                EXPECT_NE(ads.heard[0].find(s.newPlayer ? "held back" : "frequency cap"), std::string::npos) << ads.heard[0];
            }
        }
    }
}

TEST(HouseCap, WithoutAGameClockTheCapCountsOnlyTimeWithNoAdvertOnScreen) {
    CappedAds ads(true);
    auto first = ads.loaded(AdKind::Interstitial);
    first->show();
    ads.seconds(4.1f);  // on screen to its end: none of it is play
    ASSERT_FALSE(ads.service.covering());
    // 0.6 s of loading, then 6 s more: 6.6 s of play, 10.7 s of wall time.
    auto second = ads.loaded(AdKind::Interstitial);
    ads.seconds(6.0f);
    second->show();
    EXPECT_FALSE(ads.service.covering());
    EXPECT_EQ(ads.house->skippedByCap(), 1);
    ads.seconds(3.6f);
    second->show();
    EXPECT_TRUE(ads.service.covering());
}

TEST(HouseCap, AnUnaskedAdvertPromisesNoRewardAndIsSkippableAtTheCapsWaitWhileAPaidOneCountsDownToItsReward) {
    struct Case {
        const char* what;
        AdKind kind;
        bool offersReward;
        float closableAt;
        const char* first;  // the countdown band as it opens
        const char* last;   // and once the countdown has run out ("" when it says nothing)
    };
    const Case cases[] = {
        {"a scene change's rewarded advert", AdKind::Rewarded, false, 3, "Skip in 3", ""},
        {"a resume's interstitial", AdKind::Interstitial, false, 3, "Skip in 3", ""},
        {"free coins", AdKind::Rewarded, true, 2, "Reward in 4", "Reward earned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CappedAds ads;
        ads.house->setAutoClose(false);
        auto ad = ads.loaded(c.kind);
        EXPECT_EQ(ads.house->overlayText(), "");
        ad->show({.offersReward = c.offersReward});
        ads.service.deliver();
        ASSERT_TRUE(ads.service.covering());
        EXPECT_EQ(ads.house->overlayText().rfind(c.first, 0), 0u) << ads.house->overlayText();
        // Every quarter second to its end, on the card and in what the report reads.
        for (float t = 0; t < 4.5f; t += 0.25f) {
            RecordingPainter card({1280, 720});
            ads.house->draw(card);
            const std::string overlay = ads.house->overlayText();
            EXPECT_NE(overlay.find(c.kind == AdKind::Interstitial ? "Shamble" : "Grow"), std::string::npos) << overlay;
            if (!c.offersReward) {
                EXPECT_EQ(overlay.find("Reward"), std::string::npos) << "at " << t << " s: " << overlay;
                EXPECT_EQ(card.allText().find("Reward"), std::string::npos) << "at " << t << " s: " << card.allText();
                EXPECT_EQ(card.allText().find("no reward"), std::string::npos);
            }
            EXPECT_EQ(ads.house->canClose(), t + 1e-3f >= c.closableAt) << "at " << t << " s";
            ads.seconds(0.25f);
        }
        EXPECT_EQ(ads.house->overlayText().find(c.first), std::string::npos);
        if (*c.last) {
            EXPECT_NE(ads.house->overlayText().find(c.last), std::string::npos) << ads.house->overlayText();
        }
        EXPECT_TRUE(ads.house->close());
        ads.service.deliver();
        EXPECT_EQ(ads.house->overlayText(), "");
    }
}

TEST(HouseCap, EveryWordOfTheCardStaysOnScreenInNarrowWindows) {
    CappedAds ads;
    ads.assets.write("ads/long.json", R"({"fill": true, "latency": 0.5, "countdown": 4,
        "headline": "Grow the biggest horde in the whole city tonight",
        "caption": "Five zombie types: biters, shooters, berserkers, healers and area attackers"})");
    auto ad = ads.service.createInterstitial("long");
    ad->loadAd(AdRequest::Builder().build());
    ads.seconds(0.6f);
    ad->show();
    ads.service.deliver();
    ASSERT_TRUE(ads.service.covering());
    for (engine::Vec2 screen : {engine::Vec2{1280, 720}, engine::Vec2{1024, 768}, engine::Vec2{480, 800}}) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        RecordingPainter card(screen);
        ads.house->draw(card);
        const auto texts = card.of(RecordingPainter::Kind::Text);
        ASSERT_GE(texts.size(), 3u);
        for (const auto* t : texts) {
            EXPECT_GE(t->origin.x, 0);
            EXPECT_LE(t->origin.x + t->layout.width, screen.x);
            EXPECT_LE(t->origin.y + t->layout.height, screen.y);
        }
    }
}
