#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ads/AdService.h"
#include "engine/ads/HouseProvider.h"
#include "engine/ads/HouseUnit.h"
#include "engine/ui/UiPainter.h"
#include "../ui/RecordingPainter.h"
#include "support/TempAssets.h"

using namespace engine::ads;

TEST(HouseUnit, BadFilesNameTheFileLineAndField) {
    struct Case {
        const char* text;
        const char* error;  // a fragment of the message
    };
    const Case cases[] = {
        {R"({"fill": "yes"})", "unit.json:1: /fill: expected true or false"},
        {"{\n  \"fill\": true,\n  \"countdown\": -2\n}", "unit.json:3: /countdown: expected seconds"},
        {"{\n  \"latency\": 1,\n  \"cuontdown\": 2\n}", "unit.json:3: /cuontdown: unknown field 'cuontdown'"},
        {R"({"countdown": 3, "closeAfter": 5})", "/closeAfter: must not be longer than the countdown"},
        {R"({"art": 7})", "/art: expected a text"},
        {R"(["fill"])", "expected an object"},
        {"{\n  \"fill\": true,\n", "unit.json:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(parseHouseUnit("unit.json", c.text, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    // The "_" key passes as a note, whereas the misspelled "cuontdown" above is refused as
    // unknown.
    auto u = parseHouseUnit("unit.json", R"({"_": "note", "fill": false, "latency": 0.5, "countdown": 6,
        "art": "ad_horde", "headline": "H", "caption": "C"})", error);
    ASSERT_TRUE(u) << error;
    EXPECT_FALSE(u->fill);
    EXPECT_FLOAT_EQ(u->latency, 0.5f);
    EXPECT_FLOAT_EQ(u->closeAfter, 6);  // the countdown when not given
    EXPECT_EQ(u->art, "ad_horde");
}

TEST(HouseUnit, UnitIdsThatWouldLeaveTheAdsFolderAreRefused) {
    // A unit id becomes part of a file name under ads/, so slashes, backslashes, double dots, a
    // leading dot and the empty text are refused. Single dots inside a name stay allowed, as in
    // "ca.app.pub-1".
    for (const char* id : {"../scenes/game", "a/b", "", ".hidden", "x..y", "a\\b"}) EXPECT_FALSE(validUnitId(id)) << id;
    for (const char* id : {"house-rewarded-a", "unit_2", "ca.app.pub-1"}) EXPECT_TRUE(validUnitId(id)) << id;
    std::string error;
    // The folder does not exist either, so a complaint about the name shows that the id is judged
    // before a missing file is reported.
    EXPECT_FALSE(loadHouseUnit("/nonexistent", "../x", error));
    EXPECT_NE(error.find("not a valid name"), std::string::npos);
}

namespace {

// The house provider behind the ad service, with a rewarded unit "r" (loads
// in 1 s, runs 4 s, closable after 2 s) and an interstitial unit "i" that never fills.
struct HouseAds {
    TempAssets assets;
    AdService service;
    std::shared_ptr<HouseProvider> house;
    std::vector<std::string> heard;

    // With autoClose the advert closes itself at its end, as in a headless run; otherwise it waits
    // for close() or a tap.
    explicit HouseAds(bool autoClose = false) {
        assets.write("ads/r.json", R"({"fill": true, "latency": 1, "countdown": 4, "closeAfter": 2, "art": "ad_reward",
            "headline": "Grow"})");
        assets.write("ads/i.json", R"({"fill": false, "latency": 0.5, "countdown": 3})");
        house = std::make_shared<HouseProvider>(assets.root());
        house->setAutoClose(autoClose);
        service.setProvider(house);
    }
    void seconds(float s) {
        // Adding a half rounds to the nearest whole frame: 0.75 s gives 45 frames and 1.1 s gives
        // 66. Plain truncation could lose a frame when the float product falls just under a whole
        // number.
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) service.frame(1.0f / 60);
    }
    std::shared_ptr<RewardedAd> rewarded(const std::string& unit) {
        auto ad = service.createRewarded(unit);
        // The handlers keep a pointer to this fixture, so it must stay in place and outlive the
        // adverts' events. A message is added after the word, as in "failed: no house advert ...".
        auto note = [this](const char* what) {
            return [this, what](Advert*, const AdEventArgs& a) { heard.push_back(what + (a.message.empty() ? "" : ": " + a.message)); };
        };
        ad->onAdLoaded += note("loaded");
        ad->onAdFailedToLoad += note("failed");
        ad->onAdOpening += note("opening");
        ad->onAdFailedToShow += note("failedToShow");
        ad->onUserEarnedReward += note("reward");
        ad->onAdClosed += note("closed");
        // Loading starts after the handlers are attached, so that no event can go unheard.
        ad->loadAd(AdRequest::Builder().build());
        return ad;
    }
};

}  // namespace

TEST(HouseProvider, LoadsTakeTheirLatencyAndUnitsThatDoNotFillOrDoNotExistFail) {
    HouseAds ads;
    auto r = ads.rewarded("r");
    auto missing = ads.rewarded("nobody");
    auto i = ads.service.createInterstitial("i");
    std::string iResult;
    i->onAdFailedToLoad += [&](Advert*, const AdEventArgs& a) { iResult = a.message; };
    i->loadAd(AdRequest::Builder().build());
    // At 0.75 s the interstitial's latency of 0.5 s is over and it has reported no fill, while the
    // rewarded unit still needs its full second. The next half second takes the clock to 1.25 s,
    // past that point.
    ads.seconds(0.75f);
    EXPECT_FALSE(r->isLoaded());
    EXPECT_NE(iResult.find("no fill"), std::string::npos);
    ads.seconds(0.5f);
    EXPECT_TRUE(r->isLoaded());
    EXPECT_FALSE(missing->isLoaded());
    // The interstitial writes to its own string, so just the two rewarded adverts appear here, the
    // unknown id's failure ahead of the load.
    ASSERT_EQ(ads.heard.size(), 2u);
    EXPECT_NE(ads.heard[0].find("failed: no house advert for ad unit id 'nobody'"), std::string::npos);
    EXPECT_EQ(ads.heard[1], "loaded");
}

TEST(HouseProvider, ARewardedAdvertPaysOnlyWhenItsCountdownHasRunOut) {
    struct Case {
        const char* what;
        bool autoClose;
        float closeAt;  // seconds after showing when the player presses close (autoClose: never)
        std::vector<std::string> heard;
    };
    // The unit may be closed after 2 s and pays after 4 s. Closing at 2.1 s therefore gives no
    // reward and closing at 4.2 s does, with the reward heard before the close.
    const Case cases[] = {
        {"closed as soon as allowed", false, 2.1f, {"loaded", "opening", "closed"}},
        {"watched to the end, then closed", false, 4.2f, {"loaded", "opening", "reward", "closed"}},
        {"headless: closes itself at its end", true, -1, {"loaded", "opening", "reward", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HouseAds ads(c.autoClose);
        auto r = ads.rewarded("r");
        ads.seconds(1.1f);
        r->show();
        EXPECT_FALSE(r->isLoaded());  // shows once
        EXPECT_TRUE(ads.service.covering());
        ads.seconds(1.0f);
        EXPECT_FALSE(ads.house->close());  // too early
        if (c.closeAt > 0) {
            // One second has already passed since show(), so it is taken off: for 2.1 s another
            // 1.1 s is run.
            ads.seconds(c.closeAt - 1.0f);
            EXPECT_TRUE(ads.house->close());
        } else {
            // Together with the second above this makes 4.1 s, just past the countdown, and the
            // advert must have closed without a call to close().
            ads.seconds(3.1f);
        }
        // No frame follows close(), so events are delivered by hand before the list is compared,
        // without moving the clock.
        ads.service.deliver();
        EXPECT_FALSE(ads.service.covering());
        EXPECT_EQ(ads.heard, c.heard);
    }
}

TEST(HouseProvider, TheCardCoversTheScreenCountsDownAndTakesTheCloseTapOnceAllowed) {
    HouseAds ads;
    auto r = ads.rewarded("r");
    ads.seconds(1.1f);
    r->show();
    ads.seconds(0.5f);
    RecordingPainter early({1280, 720});
    ads.house->draw(early);
    auto fills = early.of(RecordingPainter::Kind::Fill);
    ASSERT_FALSE(fills.empty());
    // The first fill has to be the opaque full-screen one: painted later it would hide the card's
    // own content, and with any transparency the game would show through.
    EXPECT_EQ(fills[0]->rect, (engine::ui::Rect{0, 0, 1280, 720}));
    EXPECT_FLOAT_EQ(fills[0]->color.a, 1);
    EXPECT_NE(early.imageOf("ad_reward"), nullptr);
    // Half a second into a countdown of 4 leaves 3.5 s, which is shown as 4 and not cut down to 3.
    EXPECT_NE(early.allText().find("Reward in 4"), std::string::npos);
    // This searches all the text on the card for a capital X, so the unit's headline must not
    // contain one.
    EXPECT_EQ(early.allText().find('X'), std::string::npos);  // no close button yet

    // The button's place is worked out from the screen size, so the painter, this call and the
    // input must use the same 1280x720.
    const engine::ui::Rect button = HouseProvider::closeButton({1280, 720});
    const engine::Vec2 onButton{button.x + button.w / 2, button.y + button.h / 2};
    // A tap is two inputs, a press and then a release, each with its own position so that a test
    // can slide between them. The same Input is reused, so the press flags must be cleared before
    // the release is sent.
    auto tap = [&](engine::Vec2 down, engine::Vec2 up) {
        engine::Input in;
        in.pointer.position = down;
        in.pointer.pressedThisFrame = in.pointer.held = true;
        ads.service.handleInput(in, {1280, 720});
        in.pointer.position = up;
        in.pointer.pressedThisFrame = in.pointer.held = false;
        in.pointer.releasedThisFrame = true;
        ads.service.handleInput(in, {1280, 720});
    };
    tap(onButton, onButton);
    EXPECT_TRUE(ads.service.covering());

    // Now 2.1 s have passed: closing is allowed, and the 1.9 s left are shown as 2.
    ads.seconds(1.6f);
    RecordingPainter later({1280, 720});
    ads.house->draw(later);
    EXPECT_NE(later.allText().find("Reward in 2"), std::string::npos);
    EXPECT_NE(later.allText().find('X'), std::string::npos);
    tap({640, 500}, {640, 500});
    EXPECT_TRUE(ads.service.covering());
    tap({640, 500}, onButton);  // a release on the button without its press
    EXPECT_TRUE(ads.service.covering());
    tap(onButton, onButton);
    EXPECT_FALSE(ads.service.covering());
}

TEST(HouseUnit, EveryUnitIdOfTheShippedControllerHasAValidHouseUnit) {
    const std::string assets = std::string(SHAMBLE_SOURCE_DIR) + "/assets";
    std::ifstream in(assets + "/resources/KavixAds.json");
    ASSERT_TRUE(in);
    // The controller is const, and looking up a missing key in a const JSON object is undefined,
    // so both lists named below must exist in the file.
    const auto controller = nlohmann::json::parse(in)["components"][0];
    int units = 0;
    for (const char* list : {"ZovrinRewarded", "ZovrinInterstitial"})
        for (const auto& id : controller[list]) {
            std::string error;
            auto u = loadHouseUnit(assets, id.get<std::string>(), error);
            EXPECT_TRUE(u) << error;
            // A unit that does not fill is never shown, so art is required just from those that
            // do.
            if (u && u->fill) {
                EXPECT_TRUE(!u->art.empty() && std::filesystem::exists(assets + "/textures/" + u->art + ".png"))
                    << id << " fills but its art '" << u->art << "' is missing";
            }
            ++units;
        }
    // Without this count, empty lists would let the test pass with nothing checked.
    EXPECT_GE(units, 2);
}

TEST(HouseProvider, TheCloseButtonTakesAThumbOnAnyScreenAndKeepsClearOfTheNotch) {
    struct Case {
        engine::Vec2 screen;
        float ratio;
        engine::Insets safe;
    };
    for (const Case& c : {Case{{1280, 720}, 1, {}}, Case{{1170, 2532}, 3, {0, 141, 0, 102}},
                          Case{{2532, 1170}, 3, {141, 0, 141, 63}}, Case{{640, 360}, 2, {}}}) {
        SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y << " ratio " << c.ratio);
        const engine::ui::Rect b = HouseProvider::closeButton(c.screen, c.ratio, c.safe);
        EXPECT_GE(b.w, engine::kMinTouchCssPx * c.ratio);
        EXPECT_GE(b.h, engine::kMinTouchCssPx * c.ratio);
        EXPECT_GE(b.y, c.safe.top);
        EXPECT_LE(b.x + b.w, c.screen.x - c.safe.right);
        EXPECT_GE(b.x, c.safe.left);
    }
}
