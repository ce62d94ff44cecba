#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../../engine/ui/RecordingPainter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "app/CameraProjector.h"
#include "engine/render/Image.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiPass.h"
#include "game/registerGame.h"
#include "support/ShippedLevel.h"

using namespace engine;
using Kind = RecordingPainter::Kind;

namespace {
// Level 3, half a second in.
struct LevelUnderway : ShippedLevel {
    LevelUnderway() : ShippedLevel(3, false) {
        load();
        for (int i = 0; i < 30; ++i) engine.tick(1.0f / 60);
    }
};

// The first piece of the panel's frame drawn inside r.
size_t firstPanelPiece(const RecordingPainter& p, ui::Rect r) {
    for (size_t i = 0; i < p.calls.size(); ++i) {
        const auto& c = p.calls[i];
        if (c.kind == Kind::Image && c.texture == "ui_panel" && c.rect.x >= r.x - 0.5f && c.rect.y >= r.y - 0.5f &&
            c.rect.x + c.rect.w <= r.x + r.w + 0.5f && c.rect.y + c.rect.h <= r.y + r.h + 0.5f)
            return i;
    }
    return p.calls.size();
}
}  // namespace

// The outskirts past the edge wall are drawn with the city's own models and textures
// (instanced with them), so looking out of the city from its edge stays within the
// level's draw-call budget.
TEST(CityEdge, TheOutskirtsShareTheCitysModelsAndKeepTheDrawCallsLow) {
    random::seed(3);
    LevelUnderway level;
    GameObject* edge = level.engine.find("EdgeBlocks");
    ASSERT_NE(edge, nullptr);
    std::set<std::string> inside, outside;
    for (const auto& o : level.engine.objects()) {
        const auto* m = o->getComponent<render::MeshRenderer>();
        if (!m) continue;
        bool out = false;
        for (const GameObject* p = o.get(); p; p = p->parent()) out = out || p == edge;
        (out ? outside : inside).insert(m->model.name + "/" + m->texture.name);
    }
    EXPECT_GT(outside.size(), 2u);
    for (const std::string& look : outside) EXPECT_TRUE(inside.count(look)) << look << " is drawn only past the edge";

    // Stand at the north edge, looking out of the city, once the camera has come along.
    level.engine.find("playerTarget")->setPosition({78, 0, 100});
    for (int i = 0; i < 120; ++i) level.engine.tick(1.0f / 60);
    render::NullBackend backend;
    render::Renderer renderer(backend, level.engine.assetRoot());
    auto frame = [&] {
        level.engine.tick(1.0f / 60);
        renderer.render(level.engine, render::findMainCamera(level.engine), 1280, 720);
        return renderer.stats();
    };
    frame();
    const render::FrameStats with = frame();
    edge->setActive(false);
    const render::FrameStats without = frame();
    EXPECT_GT(with.unitsDrawn, without.unitsDrawn) << "the outskirts are in view";
    EXPECT_EQ(with.drawCalls, without.drawCalls) << "and drawn with the city's own draws";
    EXPECT_LE(with.drawCalls, 30);
}

// End screens and the pause screen are opaque panels over the level: the horde counts
// drawn before them do not show through, and the pause screen says "Paused" once.
TEST(Panels, EndAndPauseScreensHideWhatLiesUnderThem) {
    random::seed(3);
    LevelUnderway level;
    render::Image panelArt;
    std::string error;
    ASSERT_TRUE(render::loadPng(level.engine.assetRoot() + "/textures/ui_panel.png", panelArt, error)) << error;
    // Opaque everywhere but the rounded corners' outer edge.
    for (int y = 4; y < panelArt.height - 4; ++y)
        for (int x = 4; x < panelArt.width - 4; ++x) {
            bool corner = (x < 12 || x >= panelArt.width - 12) && (y < 12 || y >= panelArt.height - 12);
            if (!corner) {
                ASSERT_EQ(panelArt.rgba[static_cast<size_t>((y * panelArt.width + x) * 4 + 3)], 255) << x << "," << y;
            }
        }

    const Vec2 screen{1280, 720};
    struct Case {
        const char* screen;
        bool pause;
    };
    for (Case c : {Case{"/Canvas/Win", false}, Case{"/Canvas/Lose", false}, Case{"/Canvas/Pause", true}}) {
        SCOPED_TRACE(c.screen);
        GameObject* shown = level.engine.findByPath(c.screen);
        ASSERT_NE(shown, nullptr);
        shown->setActive(true);
        if (c.pause) level.engine.setTimeScale(0);
        GameObject* panel = level.engine.findByPath(std::string(c.screen) + "/Panel");
        ASSERT_NE(panel, nullptr);
        const ui::Rect r = ui::screenRect(*panel, screen);
        RecordingPainter painter(screen);
        app::CameraProjector projector(render::findMainCamera(level.engine), screen);
        // The leader's count sits under the panel's middle.
        ui::drawUi(level.engine, painter, &projector);
        const size_t cover = firstPanelPiece(painter, r);
        ASSERT_LT(cover, painter.calls.size()) << "the panel is drawn";
        for (size_t i = cover; i < cover + 9 && i < painter.calls.size(); ++i)
            if (painter.calls[i].texture == "ui_panel") {
                EXPECT_FLOAT_EQ(painter.calls[i].color.a, 1.0f) << "the panel's tint lets nothing through";
            }
        int wordsOnTop = 0, pausedWords = 0;
        for (size_t i = 0; i < painter.calls.size(); ++i) {
            const auto& t = painter.calls[i];
            if (t.kind != Kind::Text) continue;
            std::string s;
            for (const auto& run : t.layout.runs) s += run.text;
            if (s == "Paused") ++pausedWords;
            if (i > cover && ui::contains(r, t.origin)) ++wordsOnTop;
        }
        EXPECT_GT(wordsOnTop, 0) << "the panel's own title and buttons are drawn over it";
        if (c.pause) {
            EXPECT_EQ(pausedWords, 1) << "the shade under the pause panel leaves the word to the panel";
        }
        shown->setActive(false);
        level.engine.setTimeScale(1);
    }
}
