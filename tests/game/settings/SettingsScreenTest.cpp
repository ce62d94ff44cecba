// The settings screen and the mute icon on the shipped scenes, over a store on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <unistd.h>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/render/DisplaySettings.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/FocusNav.h"
#include "engine/ui/MuteIcon.h"
#include "engine/ui/Widgets.h"
#include "game/registerGame.h"
#include "game/settings/settingsPanel.h"

using namespace engine;

namespace {

// The game as it boots: a store in a folder, the engine on the shipped assets.
struct Boot {
    std::unique_ptr<ProgressStore> store;
    std::unique_ptr<Engine> engine;
    Boot(const std::string& dataDir, const std::string& scene) {
        log::setStderrLevel(LogLevel::Error);
        store = openProgressStore(dataDir);
        engine = std::make_unique<Engine>(std::string(SHAMBLE_SOURCE_DIR) + "/assets");
        engine->setStore(store.get());
        game::registerGame(*engine);
        audio::applyAudioSettings(*store, engine->audio());
        std::string error;
        EXPECT_TRUE(engine->scenes().loadSceneNow(scene, error)) << error;
        frames(2);
    }
    ~Boot() {
        engine.reset();
        log::setStderrLevel(LogLevel::Info);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->tick(1.0f / 60);
    }
    ui::Button& button(const std::string& path) {
        GameObject* o = engine->findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->getComponent<ui::Button>();
    }
    bool click(const std::string& path) {
        GameObject* o = engine->findByPath(path);
        auto* b = o ? o->getComponent<ui::Button>() : nullptr;
        if (!b || !b->isActiveAndEnabled()) return false;
        b->click();
        frames(1);
        return true;
    }
    std::string text(const std::string& path) {
        GameObject* o = engine->findByPath(path);
        auto* t = o ? o->getComponent<ui::Text>() : nullptr;
        return t ? t->text() : "<none>";
    }
    void key(Key k) {
        engine->input().press(k);
        engine->input().release(k);
        frames(1);
    }
};

struct TempDir {
    std::string path;
    TempDir() {
        path = (std::filesystem::temp_directory_path() / ("shamble-settings-" + std::to_string(::getpid()) + "-" +
                                                          std::to_string(reinterpret_cast<std::uintptr_t>(this))))
                   .string();
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

}  // namespace

// Every value set on the screen is in the store at once, and a restart (a new store and
// engine on the same folder) shows and applies the same values.
TEST(SettingsScreen, ValuesSetOnTheScreenSurviveARestart) {
    TempDir dir;
    {
        Boot game(dir.path, "main");
        GameObject* screen = game.engine->findByPath("/Canvas/Settings");
        ASSERT_NE(screen, nullptr);
        EXPECT_FALSE(screen->activeSelf());
        ASSERT_TRUE(game.click("/Canvas/BtnSettings"));
        EXPECT_TRUE(screen->activeSelf());
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.click("/Canvas/Settings/Window/MusicRow/BtnDown"));
        for (int i = 0; i < 12; ++i) ASSERT_TRUE(game.click("/Canvas/Settings/Window/EffectsRow/BtnDown"));  // stops at 0
        ASSERT_TRUE(game.click("/Canvas/Settings/Window/EffectsRow/BtnUp"));
        ASSERT_TRUE(game.click("/Canvas/Settings/Window/BtnMute"));
        ASSERT_TRUE(game.click("/Canvas/Settings/Window/BtnQuality"));  // 100 -> 75
        ASSERT_TRUE(game.click("/Canvas/Settings/Window/BtnQuality"));  // -> 50
        ASSERT_TRUE(game.click("/Canvas/Settings/Window/BtnFrameCap"));  // display -> 60
        ASSERT_TRUE(game.click("/Canvas/Settings/Window/BtnFrameCap"));  // -> 30
        EXPECT_EQ(game.text("/Canvas/Settings/Window/MusicRow/Value"), "70%");
        EXPECT_EQ(game.text("/Canvas/Settings/Window/EffectsRow/Value"), "10%");
        EXPECT_EQ(game.text("/Canvas/Settings/Window/BtnMute/Label"), "Sound: off");
        EXPECT_EQ(game.text("/Canvas/Settings/Window/BtnQuality/Label"), "Quality: Low (50%)");
        EXPECT_EQ(game.text("/Canvas/Settings/Window/BtnFrameCap/Label"), "Frame rate: 30 fps");
        EXPECT_TRUE(game.engine->audio().muted());
        EXPECT_FLOAT_EQ(game.engine->audio().musicVolume(), 0.7f);
        ASSERT_TRUE(game.click("/Canvas/Settings/Window/BtnBack"));
        EXPECT_FALSE(screen->activeSelf());
    }
    Boot again(dir.path, "main");
    const ProgressStore& s = *again.store;
    EXPECT_EQ(s.getInt(audio::kMusicVolumeKey), 70);
    EXPECT_EQ(s.getInt(audio::kEffectsVolumeKey), 10);
    EXPECT_EQ(s.getInt(audio::kMutedKey), 1);
    EXPECT_EQ(render::drawQuality(s), 50);
    EXPECT_FLOAT_EQ(render::resolutionScale(s), 0.5f);
    EXPECT_EQ(render::frameCap(s), 30);
    EXPECT_DOUBLE_EQ(render::frameBudget(render::frameCap(s)), 1.0 / 30);
    EXPECT_TRUE(again.engine->audio().muted());
    EXPECT_FLOAT_EQ(again.engine->audio().effectsVolume(), 0.1f);
    EXPECT_TRUE(ui::MuteIcon::shownIn(*again.engine));
    ASSERT_TRUE(again.click("/Canvas/BtnSettings"));
    EXPECT_EQ(again.text("/Canvas/Settings/Window/MusicRow/Value"), "70%");
    EXPECT_EQ(again.text("/Canvas/Settings/Window/BtnQuality/Label"), "Quality: Low (50%)");
}

// The level's pause panel opens the same screen; the keyboard alone reaches it.
TEST(SettingsScreen, PausePanelOpensItAndFocusReachesEveryControl) {
    TempDir dir;
    Boot game(dir.path, "game");
    ASSERT_TRUE(game.click("/Canvas/BtnPause"));
    ASSERT_TRUE(game.engine->findByPath("/Canvas/Pause")->activeSelf());
    // Tab until the Settings button has the focus, then Enter.
    const Vec2 screen{1280, 720};
    ui::Button* settings = &game.button("/Canvas/Pause/BtnSettings");
    bool reached = false;
    for (int i = 0; i < 12 && !reached; ++i) {
        game.engine->input().press(Key::Tab);
        reached = ui::routeFocus(*game.engine, game.engine->input(), screen) == settings;
        game.engine->input().release(Key::Tab);
        game.frames(1);
    }
    ASSERT_TRUE(reached);
    game.engine->input().press(Key::Enter);
    ui::routeFocus(*game.engine, game.engine->input(), screen);
    game.engine->input().release(Key::Enter);
    game.frames(1);
    ASSERT_TRUE(game.engine->findByPath("/Canvas/Settings")->activeSelf());
    // Every control of the screen takes the focus in its turn.
    std::set<ui::Button*> seen;
    for (int i = 0; i < 20; ++i) {
        game.engine->input().press(Key::Tab);
        if (ui::Button* b = ui::routeFocus(*game.engine, game.engine->input(), screen)) seen.insert(b);
        game.engine->input().release(Key::Tab);
        game.frames(1);
    }
    for (const char* path : {"MusicRow/BtnDown", "MusicRow/BtnUp", "EffectsRow/BtnDown", "EffectsRow/BtnUp", "BtnMute",
                             "BtnQuality", "BtnFrameCap", "BtnBack"})  // Quit is hidden: this engine may not end itself
        EXPECT_TRUE(seen.count(&game.button(std::string("/Canvas/Settings/Window/") + path))) << path;
}

// M mutes on every screen, and stores it; the icon shows there while muted.
TEST(SettingsScreen, MuteKeyAndIconOnEveryScreen) {
    for (const char* scene : {"loading", "main", "game", "crates"}) {
        TempDir dir;
        Boot game(dir.path, scene);
        EXPECT_FALSE(ui::MuteIcon::shownIn(*game.engine)) << scene;
        game.key(Key::M);
        EXPECT_EQ(game.store->getInt(audio::kMutedKey), 1) << scene;
        EXPECT_TRUE(game.engine->audio().muted()) << scene;
        EXPECT_TRUE(ui::MuteIcon::shownIn(*game.engine)) << scene;
        game.key(Key::M);
        EXPECT_EQ(game.store->getInt(audio::kMutedKey), 0) << scene;
        EXPECT_FALSE(ui::MuteIcon::shownIn(*game.engine)) << scene;
    }
}

// Quit ends the run where the platform allows it, and is hidden where it does not.
TEST(SettingsScreen, QuitOnlyWhereTheProgramMayEndItself) {
    for (bool canQuit : {true, false}) {
        TempDir dir;
        log::setStderrLevel(LogLevel::Error);
        auto store = openProgressStore(dir.path);
        Engine engine(std::string(SHAMBLE_SOURCE_DIR) + "/assets");
        engine.setStore(store.get());
        engine.setCanQuit(canQuit);
        game::registerGame(engine);
        std::string error;
        ASSERT_TRUE(engine.scenes().loadSceneNow("main", error)) << error;
        engine.tick(1.0f / 60);
        engine.findByPath("/Canvas/BtnSettings")->getComponent<ui::Button>()->click();
        engine.tick(1.0f / 60);
        GameObject* quit = engine.findByPath("/Canvas/Settings/Window/BtnQuit");
        ASSERT_NE(quit, nullptr);
        EXPECT_EQ(quit->activeSelf(), canQuit);
        engine.findByPath("/Canvas/Settings")->getComponent<settingsPanel>()->btnQuit();
        EXPECT_EQ(engine.quitRequested(), canQuit);
        log::setStderrLevel(LogLevel::Info);
    }
}
