#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/core/ScreenInfo.h"
#include "engine/ui/TouchAreas.h"
#include "engine/ui/Widgets.h"

using namespace engine;
using namespace engine::ui;

namespace {

class TouchShop : public Component {
public:
    int presses[3] = {};
    static void describe(Fields& f) {
        f.handler("a", &TouchShop::a);
        f.handler("b", &TouchShop::b);
        f.handler("c", &TouchShop::c);
    }
    void a() { ++presses[0]; }
    void b() { ++presses[1]; }
    void c() { ++presses[2]; }
};

const bool registered = [] {
    ComponentType::registerAs<TouchShop>("TouchShop");
    return true;
}();

// Buttons placed in window pixels (the canvas is 1280x720 at scale 1): x, y from the top left.
struct TouchScene : UiTestScene {
    GameObject& shopObject = e.createObject("Shop");
    TouchShop& shop = shopObject.addComponent<TouchShop>();

    explicit TouchScene(float ratio) { e.service<ScreenInfo>().pixelRatio = ratio; }

    Button& button(const char* name, Rect px, const char* handler, GameObject* parent = nullptr) {
        GameObject& o = add(name, parent ? *parent : canvas,
                            {{0, 1}, {0, 1}, {0, 1}, {px.x, -px.y}, {px.w, px.h}});
        Button& b = o.addComponent<Button>();
        b.setTarget(&shopObject);
        b.setHandler(std::string("TouchShop.") + handler);
        return b;
    }
    void tap(Vec2 at) {
        press(at);
        release(at);
    }
    const TouchArea* area(const Button& b) {
        for (const TouchArea& t : touchAreas(e, screen))
            if (t.button == &b) return &t;
        return nullptr;
    }
};

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 1e-3f && inner.y >= outer.y - 1e-3f && inner.x + inner.w <= outer.x + outer.w + 1e-3f &&
           inner.y + inner.h <= outer.y + outer.h + 1e-3f;
}

}  // namespace

TEST(TouchAreas, SmallButtonsTakePressesOverAtLeastFortyFourCssPixelsEachWay) {
    struct Case {
        const char* name;
        float ratio;
        Rect drawn;
    };
    for (const Case& c : {Case{"desktop, short", 1, {600, 300, 120, 20}}, Case{"phone, small square", 3, {600, 300, 30, 30}},
                          Case{"tablet, narrow", 2, {600, 300, 20, 200}}, Case{"phone, at the left edge", 3, {0, 300, 40, 40}},
                          Case{"phone, in the bottom right corner", 3, {1250, 690, 30, 30}}}) {
        SCOPED_TRACE(c.name);
        TouchScene s(c.ratio);
        Button& b = s.button("B", c.drawn, "a");
        const TouchArea* t = s.area(b);
        ASSERT_NE(t, nullptr);
        const float least = kMinTouchCssPx * c.ratio;
        EXPECT_GE(t->touch.w, std::min(least, 1280.0f) - 1e-3f);
        EXPECT_GE(t->touch.h, least - 1e-3f);
        EXPECT_TRUE(inside(t->rect, t->touch));
        EXPECT_TRUE(inside(t->touch, {0, 0, 1280, 720})) << "a touch area off the screen cannot be touched";
        // A press off the drawing but inside the area presses the button.
        const Vec2 justOff{t->touch.x + 1, t->touch.y + 1};
        ASSERT_FALSE(contains(c.drawn, justOff));
        s.tap(justOff);
        EXPECT_EQ(s.shop.presses[0], 1);
    }
}

TEST(TouchAreas, NeighboursAreCutBackAtTheMiddleOfTheGapAndNeverOverlap) {
    struct Case {
        const char* name;
        Rect a, b;
        Vec2 nearA, nearB;  // presses in the gap, each nearer one of the two
    };
    for (const Case& c : {Case{"side by side", {500, 300, 40, 40}, {560, 300, 40, 40}, {545, 320}, {555, 320}},
                          Case{"one above the other", {500, 300, 200, 30}, {500, 340, 200, 30}, {600, 333}, {600, 337}},
                          Case{"diagonal", {500, 300, 30, 30}, {540, 345, 30, 30}, {520, 320}, {560, 360}}}) {
        SCOPED_TRACE(c.name);
        TouchScene s(3);
        Button& a = s.button("A", c.a, "a");
        Button& b = s.button("B", c.b, "b");
        const TouchArea* ta = s.area(a);
        const TouchArea* tb = s.area(b);
        ASSERT_TRUE(ta && tb);
        EXPECT_FALSE(overlap(ta->touch, tb->touch));
        EXPECT_TRUE(inside(ta->rect, ta->touch));
        EXPECT_TRUE(inside(tb->rect, tb->touch));
        s.tap(c.nearA);
        s.tap(c.nearB);
        EXPECT_EQ(s.shop.presses[0], 1);
        EXPECT_EQ(s.shop.presses[1], 1);
    }
}

TEST(TouchAreas, AButtonUnderAPanelDrawnOverItHasNoAreaAndTakesNoPress) {
    TouchScene s(3);
    Button& under = s.button("Under", {600, 300, 30, 30}, "a");
    GameObject& panel = s.add("Panel", s.canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}});
    panel.addComponent<Image>().setBlocksPointer(true);
    Button& onTop = s.button("OnTop", {100, 100, 30, 30}, "b", &panel);
    EXPECT_EQ(s.area(under), nullptr);
    ASSERT_NE(s.area(onTop), nullptr);
    s.tap({605, 305});
    s.tap({100 + 30 + 20, 100 + 15});  // beside the panel's button, inside its area
    EXPECT_EQ(s.shop.presses[0], 0);
    EXPECT_EQ(s.shop.presses[1], 1);
}

TEST(TouchAreas, ADraggedPressClicksWhereItsAreaEndsNotWhereTheDrawingEnds) {
    TouchScene s(2);
    Button& b = s.button("B", {600, 300, 40, 40}, "a");
    const TouchArea* t = s.area(b);
    ASSERT_NE(t, nullptr);
    const Rect area = t->touch;
    s.press({620, 320});
    s.release({area.x + area.w - 1, 320});  // still inside the area
    s.press({620, 320});
    s.release({area.x + area.w + 1, 320});  // dragged out of it
    EXPECT_EQ(s.shop.presses[0], 1);
}
