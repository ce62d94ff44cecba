// Which advert each button of the shipped menu and level asks for, and with which
// reward: pressed as a player presses them, on the scenes as they ship, with one
// advert of each kind loaded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdService.h"
#include "engine/ads/ScriptedProvider.h"
#include "engine/audio/NullAudio.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/Widgets.h"
#include "game/ads/KavixAdsScript.h"
#include "game/registerGame.h"

using namespace engine;
using engine::ads::AdKind;

namespace {

struct ShippedScenes {
    audio::NullAudio audio;  // outlives the engine whose sources it serves
    MemoryStore store;
    Engine engine{std::string(SHAMBLE_SOURCE_DIR) + "/assets"};
    std::shared_ptr<ads::ScriptedProvider> provider = std::make_shared<ads::ScriptedProvider>();
    ads::AdService& service = engine.service<ads::AdService>();
    KavixAdsScript* controller = nullptr;

    ShippedScenes() {
        log::setStderrLevel(LogLevel::Error);
        engine.setAudio(&audio);
        engine.setStore(&store);
        game::registerGame(engine);
        service.setProvider(provider);
        GameObject* o = createKavixAds(engine);
        controller = o ? o->getComponent<KavixAdsScript>() : nullptr;
        frame();  // its first tick: the controller starts, as on the boot scene
    }
    ~ShippedScenes() { log::setStderrLevel(LogLevel::Info); }

    // One frame as the runner makes it: notifications between ticks, no tick under an advert.
    void frame() {
        service.frame(1.0f / 60);
        if (!service.covering()) engine.tick(1.0f / 60);
    }
    bool open(const std::string& scene) {
        std::string error;
        if (!engine.scenes().loadSceneNow(scene, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        frame();
        const bool loaded = provider->finishLoad(AdKind::Rewarded, true) && provider->finishLoad(AdKind::Interstitial, true);
        frame();
        return loaded;
    }
    bool press(const std::string& path) {
        GameObject* o = engine.findByPath(path);
        auto* b = o ? o->getComponent<ui::Button>() : nullptr;
        return b && b->click();
    }
};

}  // namespace

TEST(AdButtons, EachButtonAsksForItsAdvertKindAndRewardType) {
    const char* rewarded = "house-rewarded-a";
    const char* interstitial = "house-interstitial-a";
    constexpr int kUntouched = 99;  // the reward type left by an earlier request
    struct Case {
        const char* scene;
        const char* panel;  // shown first, as the level shows it, or null
        const char* button;
        const char* unit;   // the advert shown
        int rewardType;     // asked for; kUntouched when the request is not for a rewarded advert
        int coinsPaid;      // when the viewer earns the reward
    };
    const Case cases[] = {
        {"main", nullptr, "/Canvas/BtnPlay", rewarded, 0, 0},
        {"main", nullptr, "/Canvas/BtnFreeCoins", rewarded, 20, 20},
        {"game", "/Canvas/Win", "/Canvas/Win/BtnNext", rewarded, 0, 0},
        {"game", "/Canvas/Win", "/Canvas/Win/BtnRestart", rewarded, 0, 0},
        {"game", "/Canvas/Win", "/Canvas/Win/BtnMain", rewarded, 0, 0},
        {"game", "/Canvas/Lose", "/Canvas/Lose/BtnRestart", rewarded, 0, 0},
        {"game", "/Canvas/Lose", "/Canvas/Lose/BtnMain", rewarded, 0, 0},
        {"game", "/Canvas/Pause", "/Canvas/Pause/BtnRestart", rewarded, 0, 0},
        {"game", "/Canvas/Pause", "/Canvas/Pause/BtnMain", rewarded, 0, 0},
        {"game", "/Canvas/Pause", "/Canvas/Pause/BtnResume", interstitial, kUntouched, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + c.button);
        ShippedScenes w;
        ASSERT_NE(w.controller, nullptr);
        w.store.setInt("level", 2);
        w.store.setInt("coin", 100);
        ASSERT_TRUE(w.open(c.scene));
        if (c.panel) w.engine.findByPath(c.panel)->setActive(true);
        w.controller->rewardedType = kUntouched;
        ASSERT_TRUE(w.press(c.button));
        EXPECT_EQ(w.provider->shows(), std::vector<std::string>{c.unit});
        EXPECT_EQ(w.controller->rewardedType, c.rewardType);
        if (c.rewardType == kUntouched) continue;
        w.provider->open();
        w.frame();
        w.provider->earnReward();
        w.frame();
        EXPECT_EQ(w.store.getInt("coin"), 100 + c.coinsPaid);
        EXPECT_EQ(w.store.getInt("playerMoney"), c.coinsPaid);
        EXPECT_EQ(w.controller->rewardsPaid(), 1);
    }
}
