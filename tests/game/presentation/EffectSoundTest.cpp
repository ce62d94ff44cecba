#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/EffectVoices.h"
#include "engine/audio/NullAudio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/Widgets.h"
#include "game/level/AutoPlayer.h"
#include "game/level/LevelStats.h"
#include "game/presentation/soundResources.h"
#include "game/registerGame.h"
#include "support/GameWorld.h"

using namespace engine;

namespace {
struct SilentDevice {
    audio::NullAudio audio;
};
}  // namespace

// The shipped level played to its end: each effect clip is heard through the effect
// voices when its event happens near the camera, and the end screen's buttons click.
TEST(EffectSounds, EveryClipIsPlayedByItsEvent) {
    // The first of a few seeded games that ends within five minutes: balance changes
    // move which seed that is, not what the test checks.
    std::unique_ptr<SilentDevice> device;
    std::unique_ptr<MemoryStore> store;
    std::unique_ptr<Engine> owner;
    log::setStderrLevel(LogLevel::Error);
    for (unsigned seed = 1; seed <= 8; ++seed) {
        // Engines nest: the last seed's must go before the next one is made, or its
        // end would leave no engine current.
        owner.reset();
        device = std::make_unique<SilentDevice>();
        store = std::make_unique<MemoryStore>();
        owner = std::make_unique<Engine>(std::string(SHAMBLE_SOURCE_DIR) + "/assets");
        random::seed(seed);
        store->setInt("level", 3);  // three zombie types: the shooter among them
        owner->setStore(store.get());
        owner->setAudio(&device->audio);
        game::registerGame(*owner);
        game::enableAutoplay(*owner);
        std::string error;
        ASSERT_TRUE(owner->scenes().loadSceneNow("game", error)) << error;
        const LevelStats& s = owner->service<LevelStats>();
        while (owner->time().frameTime < 300 && std::string(s.outcome) == "none") owner->tick(1.0f / 60);
        if (std::string(s.outcome) != "none") break;
    }
    Engine& engine = *owner;
    const LevelStats& stats = engine.service<LevelStats>();
    ASSERT_STRNE(stats.outcome, "none") << "no seed of eight ended its level";
    for (int i = 0; i < 4 * 60; ++i) engine.tick(1.0f / 60);  // the end screen comes up after a pause

    GameObject* canvas = engine.find("Canvas");
    ASSERT_NE(canvas, nullptr);
    GameObject* screen = canvas->findChild(std::string(stats.outcome) == "won" ? "Win" : "Lose");
    ASSERT_NE(screen, nullptr);
    GameObject* btn = screen->findChild("BtnMain");
    ASSERT_NE(btn, nullptr);
    const auto& pool = engine.service<audio::EffectVoices>().voices();
    auto count = [&] {
        std::map<std::string, int> heard;
        for (const auto& p : device->audio.plays())
            if (std::find(pool.begin(), pool.end(), p.source) != pool.end()) ++heard[p.clip];
        return heard;
    };
    const int clicksBefore = count()["button"];  // the bot presses the skill buttons
    btn->getComponent<ui::Button>()->click();
    std::map<std::string, int> heard = count();
    log::setStderrLevel(LogLevel::Info);

    ASSERT_GT(stats.bites, 0);
    ASSERT_GT(stats.kills, 0);
    EXPECT_GT(heard["bite"], 0);
    EXPECT_GT(heard["hit"], 0);
    EXPECT_GT(heard["shot"], 0);
    EXPECT_GT(heard["coin"], 0) << stats.coinsEarned;
    if (stats.recruitments > 0) {
        EXPECT_GT(heard["recruit"], 0);
    }
    EXPECT_EQ(heard["win"], std::string(stats.outcome) == "won" ? 1 : 0);
    EXPECT_EQ(heard["lose"], std::string(stats.outcome) == "lost" ? 1 : 0);
    EXPECT_EQ(heard["button"], clicksBefore + 1);
}

// However many effects crowd in, the level's one cue source keeps its cue; the pool
// takes its oldest voice back instead.
TEST(EffectSounds, ThePoolNeverCutsTheCueSourceAndReusesItsOldestVoice) {
    SilentDevice device;
    GameWorld w;
    w.engine.setAudio(&device.audio);
    w.assets.write("sounds/groan.wav", "RIFF");
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "GameManage", "tag": "gameManage",
        "components": [{"type": "soundResources"}]}]})"));
    w.engine.find("GameManage")->getComponent<soundResources>()->play("groan");
    const audio::SourceId cue = device.audio.plays().back().source;

    auto& voices = w.engine.service<audio::EffectVoices>();
    std::vector<audio::SourceId> used;
    for (int i = 0; i < 3 * audio::EffectVoices::kVoices; ++i) {
        ASSERT_TRUE(voices.playFlat("hit"));
        used.push_back(device.audio.plays().back().source);
        EXPECT_NE(used.back(), cue);
    }
    EXPECT_EQ(device.audio.playing(cue), "groan");
    // Every voice busy: the ninth effect reuses the first one's voice, the tenth the second's.
    const size_t n = audio::EffectVoices::kVoices;
    EXPECT_EQ(used[n], used[0]);
    EXPECT_EQ(used[n + 1], used[1]);
    EXPECT_EQ(voices.voices().size(), n);
    // A voice that fell silent is taken before any busy one.
    device.audio.finish(used[5]);
    ASSERT_TRUE(voices.playFlat("hit"));
    EXPECT_EQ(device.audio.plays().back().source, used[5]);
}
