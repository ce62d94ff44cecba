// The shipped zombie templates' health bars: the player's own green, the rivals' red.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/Gui.h"
#include "game/horde/zombie.h"
#include "game/presentation/HPshow.h"
#include "game/registerGame.h"
#include "../../engine/ui/RecordingPainter.h"

using namespace engine;

namespace {
struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The mean colour of a shipped texture.
Rgb meanColour(const std::string& name) {
    const std::string file = std::string(SHAMBLE_SOURCE_DIR) + "/assets/textures/" + name + ".png";
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 3);
    EXPECT_NE(px, nullptr) << file;
    if (!px) return {};
    long sum[3] = {0, 0, 0};
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 3; ++c) sum[c] += px[i * 3 + c];
    stbi_image_free(px);
    const long count = static_cast<long>(w) * h;
    return {static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count), static_cast<int>(sum[2] / count)};
}
}  // namespace

TEST(HealthBar, ThePlayersOwnBarsAreGreenAndRivalsRedOnEveryZombieType) {
    log::setStderrLevel(LogLevel::Error);
    MemoryStore store;
    store.setInt("level", 7);  // every type in play, rivals on the streets
    Engine engine{std::string(SHAMBLE_SOURCE_DIR) + "/assets"};
    engine.setStore(&store);
    game::registerGame(engine);
    std::string error;
    ASSERT_TRUE(engine.scenes().loadSceneNow("game", error)) << error;
    for (int i = 0; i < 30; ++i) engine.tick(1.0f / 60);
    int players = 0, rivals = 0;
    for (const auto& o : engine.objects()) {
        auto* z = o->getComponent<zombie>();
        HPshow* bar = o->getComponent<HPshow>();
        if (!z || !bar || o->removalPending()) continue;
        bar->hit(1);
        RecordingPainter painter;
        Gui gui(painter);
        bar->onGui(gui);
        auto images = painter.of(RecordingPainter::Kind::Image);
        ASSERT_EQ(images.size(), 2u) << o->name();
        const Rgb fill = meanColour(images[1]->texture);
        if (bar->isPlayer) {
            ++players;
            EXPECT_GT(fill.g, fill.r + 60) << o->name() << ": the player's fill " << images[1]->texture;
        } else {
            ++rivals;
            EXPECT_GT(fill.r, fill.g + 60) << o->name() << ": a rival's fill " << images[1]->texture;
        }
    }
    EXPECT_GT(players, 0);
    EXPECT_GT(rivals, 0);
    log::setStderrLevel(LogLevel::Info);
}
