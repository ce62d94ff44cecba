#include <gtest/gtest.h>

#include "RecordingPainter.h"
#include "UiTestScene.h"
#include "engine/audio/AudioDevice.h"
#include "engine/ui/PausedShade.h"

using namespace engine;
using namespace engine::ui;

// The shade shows exactly while the game stands still: speed 0, or the engine's sound
// paused the way the window pauses it when it loses focus.
TEST(PausedShade, DimsTheScreenAndSaysPausedOnlyWhileTheGameStandsStill) {
    UiTestScene s;
    GameObject& o = s.add("PausedShade", s.canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    o.addComponent<ui::PausedShade>();
    s.e.tick(1.0f / 60);
    auto shown = [&] {
        RecordingPainter painter;
        drawUi(s.e, painter);
        const bool dim = painter.of(RecordingPainter::Kind::Fill).size() == 1 &&
                         painter.of(RecordingPainter::Kind::Fill)[0]->rect == (Rect{0, 0, 1280, 720});
        return dim && painter.allText() == "Paused";
    };
    EXPECT_FALSE(shown());
    s.e.setTimeScale(0);
    EXPECT_TRUE(shown());
    s.e.setTimeScale(1);
    EXPECT_FALSE(shown());
    s.e.audio().setPaused(true);
    EXPECT_TRUE(shown());
    s.e.audio().setPaused(false);
    EXPECT_FALSE(shown());
}

// A pause panel says "Paused" itself: while it shows, the shade under it only dims, so
// the word does not show again between the panel's buttons. Away from the window with
// no panel up, the shade's own word is back.
TEST(PausedShade, LeavesTheWordToItsPanelWhileThePanelShows) {
    UiTestScene s;
    GameObject& o = s.add("PausedShade", s.canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    GameObject& panel = s.add("Pause", s.canvas, {});
    auto& shade = o.addComponent<ui::PausedShade>();
    shade.panel = Ref<GameObject>(&panel);
    s.e.tick(1.0f / 60);
    s.e.setTimeScale(0);
    struct Case {
        bool panelShown;
        const char* text;
    };
    for (Case c : {Case{true, ""}, Case{false, "Paused"}, Case{true, ""}}) {
        panel.setActive(c.panelShown);
        RecordingPainter painter;
        drawUi(s.e, painter);
        EXPECT_EQ(painter.of(RecordingPainter::Kind::Fill).size(), 1u) << "the screen is dimmed either way";
        EXPECT_EQ(painter.allText(), c.text) << "panel shown: " << c.panelShown;
    }
}
