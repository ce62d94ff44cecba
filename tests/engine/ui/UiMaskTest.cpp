#include <gtest/gtest.h>

#include "RecordingPainter.h"
#include "UiTestScene.h"
#include "engine/ui/UiPass.h"
#include "engine/ui/Widgets.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Records the clip around what it draws: "clip" and "unclip" between the calls.
struct ClipPainter : RecordingPainter {
    std::vector<std::string> events;
    std::vector<Rect> clips;
    void pushClip(Rect r) override {
        events.push_back("clip");
        clips.push_back(r);
    }
    void popClip() override { events.push_back("unclip"); }
    void image(Rect r, const Texture& t, Color tint, Vec2 uv0, Vec2 uv1) override {
        events.push_back(t.name);
        RecordingPainter::image(r, t, tint, uv0, uv1);
    }
};

// A 200x100 masked window in the middle of the screen (pixels 540..740 by 310..410)
// with a picture and a button half outside it (pixels 690..790).
struct MaskScene : UiTestScene {
    GameObject& window = add("Window", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {200, 100}});
    GameObject& inside = add("Picture", window, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {100, 100}});
    Button& button = inside.addComponent<Button>();
    MaskScene() {
        window.addComponent<Image>().setSprite({"frame"});
        window.addComponent<Mask>();
        inside.addComponent<Image>().setSprite({"picture"});
        e.tick(1.0f / 60);
    }
};

TEST(UiMask, ChildrenAreDrawnAndHitOnlyInsideTheMaskedRect) {
    MaskScene s;
    ClipPainter painter;
    drawUi(s.e, painter);
    EXPECT_EQ(painter.events, (std::vector<std::string>{"frame", "clip", "picture", "unclip"}));
    ASSERT_EQ(painter.clips.size(), 1u);
    EXPECT_EQ(painter.clips[0], (Rect{540, 310, 200, 100}));
    EXPECT_EQ(widgetAt(s.e, {700, 360}, s.screen), &s.button);
    EXPECT_EQ(widgetAt(s.e, {760, 360}, s.screen), nullptr) << "the part outside the window is not there";
    s.window.getComponent<Mask>()->setEnabled(false);
    EXPECT_EQ(widgetAt(s.e, {760, 360}, s.screen), &s.button);
}

}  // namespace
