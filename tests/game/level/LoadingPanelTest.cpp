#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/Widgets.h"
#include "game/level/gameManage.h"
#include "game/level/levelLoad.h"
#include "game/menu/mainManage.h"
#include "game/registerGame.h"

using namespace engine;

namespace {
struct Shipped {
    MemoryStore store;
    Engine engine{std::string(SHAMBLE_SOURCE_DIR) + "/assets"};
    explicit Shipped(int level) {
        log::setStderrLevel(LogLevel::Error);
        store.setInt("level", level);
        engine.setStore(&store);
        game::registerGame(engine);
    }
    ~Shipped() { log::setStderrLevel(LogLevel::Info); }
    bool load(const char* scene) {
        std::string error;
        const bool ok = engine.scenes().loadSceneNow(scene, error);
        EXPECT_TRUE(ok) << error;
        engine.tick(1.0f / 60);
        return ok;
    }
    GameObject* panel() { return engine.findByPath("/Canvas/Loading"); }
    std::string caption() { return panel()->findChild("Caption")->getComponent<ui::Text>()->text(); }
};
}  // namespace

TEST(LoadingPanel, TheCaptionNamesTheLevelAndItsCity) {
    const std::pair<int, const char*> cases[] = {{0, "Loading level 1 - Shanghai"}, {1, "Loading level 1 - Shanghai"},
                                                 {2, "Loading level 2 - bombay"},   {25, "Loading level 25 - Melbourne"},
                                                 {26, "Loading level 26"},          {40, "Loading level 40"}};
    for (const auto& [level, caption] : cases) EXPECT_EQ(loadingCaption(level), caption) << level;
}

// Play in the menu and Next on the win panel show the panel at once and load once it
// has been drawn: the frame that builds the city is spent behind it.
TEST(LoadingPanel, ALevelLoadsBehindThePanelOnceItIsDrawn) {
    struct Case {
        const char* from;
        int storedLevel;
        const char* caption;
    } cases[] = {{"main", 3, "Loading level 3 - Nagasaki"}, {"game", 5, "Loading level 5 - Singapore"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Shipped s(c.storedLevel);
        ASSERT_TRUE(s.load(c.from));
        ASSERT_NE(s.panel(), nullptr);
        EXPECT_FALSE(s.panel()->activeInHierarchy());
        const int loads = s.engine.scenes().loadCount();
        if (std::string(c.from) == "main") s.engine.find("gameManage_main")->getComponent<mainManage>()->btnPlay();
        else s.engine.findFirstWithTag("gameManage")->getComponent<gameManage>()->btnNext();
        EXPECT_TRUE(s.panel()->activeInHierarchy());
        EXPECT_EQ(s.caption(), c.caption);
        s.engine.tick(1.0f / 60);  // the frame that draws it
        EXPECT_EQ(s.engine.scenes().loadCount(), loads);
        EXPECT_TRUE(s.panel()->activeInHierarchy());
        s.engine.tick(1.0f / 60);
        EXPECT_EQ(s.engine.scenes().loadCount(), loads + 1);
        EXPECT_EQ(s.engine.scenes().activeScene(), "game");
        s.engine.tick(1.0f / 60);
        EXPECT_FALSE(s.panel()->activeInHierarchy()) << "the new level starts without it";
    }
}
