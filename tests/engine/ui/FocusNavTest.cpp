#include <gtest/gtest.h>

#include <cmath>

#include "RecordingPainter.h"
#include "UiTestScene.h"
#include "engine/ui/FocusNav.h"
#include "engine/ui/Widgets.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Counts calls per handler, so that a test can tell which button was clicked. A button names one
// of these as "FocusShop." followed by the name given in describe.
class FocusShop : public Component {
public:
    int clicks[3] = {};
    static void describe(Fields& f) {
        f.handler("first", &FocusShop::first);
        f.handler("second", &FocusShop::second);
        f.handler("third", &FocusShop::third);
    }
    void first() { ++clicks[0]; }
    void second() { ++clicks[1]; }
    void third() { ++clicks[2]; }
};
// The comma expression registers the type during static initialisation, before a test builds a
// scene, and then yields true for the flag that FocusScene checks.
const bool shopRegistered = (ComponentType::registerAs<FocusShop>("FocusShop"), true);

// A column of three buttons (top to bottom: first, second, third) and, beside the
// middle one, a button that keeps its own key and is not focusable.
struct FocusScene : UiTestScene {
    GameObject& shopObject = e.createObject("Shop");
    FocusShop& shop = shopObject.addComponent<FocusShop>();
    Button* buttons[3] = {};
    Button* own = nullptr;
    FocusScene() {
        EXPECT_TRUE(shopRegistered);
        // Heights count upwards from the canvas centre: index 0 lands at +100, index 1 at 0 and
        // index 2 at -100.
        const char* names[] = {"first", "second", "third"};
        // Made out of order, so that reading order is the screen's, not creation's.
        for (int i : {2, 0, 1}) buttons[i] = &make(names[i], {0, 100.0f - 100.0f * i});
        // It shares the first button's handler, so a click on it also shows up in clicks[0].
        own = &make("first", {300, 0});
        own->setFocusable(false);
    }
    // Adds a 200x60 button centred at the given offset from the canvas centre and binds it to the
    // shop. The handler name also serves as the object's name.
    Button& make(const char* handler, Vec2 at) {
        GameObject& o = add(handler, canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, at, {200, 60}});
        Button& b = o.addComponent<Button>();
        b.setTarget(&shopObject);
        b.setHandler(std::string("FocusShop.") + handler);
        return b;
    }
    // The key is already up again when routeFocus runs, so the routing has to react to the press
    // itself, not to a key held down. The result is taken before the tick, as the focus chosen in
    // this frame.
    Button* key(Key k) {
        e.input().press(k);
        e.input().release(k);
        Button* f = routeFocus(e, e.input(), screen);
        e.tick(1.0f / 60);
        return f;
    }
};

}  // namespace

// The focus walks from button 0 to 1 with Tab, to 2 with Down, wraps to 0 with PadDown and back to
// 2 with Up. Space and PadA then each click button 2 once.
TEST(UiFocus, KeysMoveAVisibleFocusOverShownButtonsAndPressTheFocusedOne) {
    FocusScene s;
    EXPECT_EQ(s.key(Key::Enter), nullptr) << "nothing focused yet: Enter does nothing";
    EXPECT_EQ(s.shop.clicks[0], 0);
    EXPECT_EQ(s.key(Key::Tab), s.buttons[0]) << "the first key only shows the focus, on the top button";
    EXPECT_TRUE(s.buttons[0]->focused());
    EXPECT_EQ(s.key(Key::Tab), s.buttons[1]);
    EXPECT_FALSE(s.buttons[0]->focused());
    EXPECT_EQ(s.key(Key::Down), s.buttons[2]);
    EXPECT_EQ(s.key(Key::PadDown), s.buttons[0]) << "off the bottom wraps to the top";
    EXPECT_EQ(s.key(Key::Up), s.buttons[2]);
    s.key(Key::Space);
    EXPECT_EQ(s.shop.clicks[2], 1);
    s.key(Key::PadA);
    EXPECT_EQ(s.shop.clicks[2], 2);
    // clicks[0] counts both the top button and the non-focusable one, so zero rules out a press on
    // either.
    EXPECT_EQ(s.shop.clicks[0], 0) << "the non-focusable button is never reached";

    // A button that hides drops out; the pointer hides the ring until the next key.
    s.buttons[2]->gameObject().setActive(false);
    EXPECT_EQ(s.key(Key::Tab), s.buttons[0]) << "the focus was lost with its button: the key shows it anew";
    // A pointer press in the screen's corner, away from the buttons: routeFocus still returns the
    // remembered button, but that button no longer reports itself as focused.
    s.e.input().pointer = {{10, 10}, true, true, false};
    Button* f = routeFocus(s.e, s.e.input(), s.screen);
    s.e.tick(1.0f / 60);
    EXPECT_EQ(f, s.buttons[0]);
    EXPECT_FALSE(f->focused());
    // With the pointer cleared, the next frame carries only the Enter key.
    s.e.input().pointer = {};
    s.key(Key::Enter);
    EXPECT_EQ(s.shop.clicks[0], 0) << "Enter presses nothing while the ring is hidden";
}

// A screen opened over others (the crates over the menu) keeps the focus to
// itself: buttons the pointer cannot reach under its panel are passed over.
TEST(UiFocus, ButtonsCoveredByAPanelOnTopAreNotFocused) {
    FocusScene s;
    GameObject& top = s.e.createObject("Overlay");
    top.addComponent<Canvas>().sortOrder = 1;
    // Centred 50 above the middle and 200 high, the panel spans heights -50 to 150. That covers
    // the 60-high buttons at 100 and 0, while the one at -100 reaches up only to -70 and stays
    // clear.
    GameObject& panel = s.add("Panel", top, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 50}, {400, 200}});
    panel.addComponent<Image>().setBlocksPointer(true);
    EXPECT_EQ(s.key(Key::Tab), s.buttons[2]) << "the only button left uncovered";
    EXPECT_EQ(s.key(Key::Tab), s.buttons[2]);
    EXPECT_EQ(s.key(Key::Up), s.buttons[2]);
    top.setActive(false);
    EXPECT_EQ(s.key(Key::Up), s.buttons[1]) << "with the panel gone, the menu is in reach again";
}

TEST(UiFocus, AButtonKeyClicksItsButtonAndAClickShowsAndHidesObjects) {
    FocusScene s;
    GameObject& screenObject = s.e.createObject("Pause", &s.canvas);
    screenObject.setActive(false);
    GameObject& o = s.own->gameObject();
    auto& keys = o.addComponent<ButtonKey>();
    keys.keys = {"Escape", "PadStart"};
    s.e.tick(1.0f / 60);
    s.key(Key::Escape);
    EXPECT_EQ(s.shop.clicks[0], 1);
    s.key(Key::PadStart);
    EXPECT_EQ(s.shop.clicks[0], 2);
    o.setActive(false);
    s.key(Key::Escape);
    EXPECT_EQ(s.shop.clicks[0], 2) << "a hidden button's keys rest";

    // A button with only objects to show: no handler needed.
    Button& open = s.make("first", {-300, 0});
    open.setHandler("");
    open.setTarget(nullptr);
    // The list is data: set through the field table as a scene sets it.
    const Fields::Entry* field = ComponentType::of<Button>().fields().find("activate");
    ASSERT_NE(field, nullptr);
    struct Direct : FieldContext, RefSink {
        GameObject* target;
        void defer(const PreparedPath&, void* at, RefAssign assign) override {
            std::string e;
            assign(at, target, e);
        }
        Template loadTemplate(const std::string&, std::string&) override { return {}; }
    } ctx;
    ctx.target = &screenObject;
    std::string err;
    ASSERT_TRUE(field->set(open, nlohmann::json::array({"/Canvas/Pause"}), ctx, ctx, err)) << err;
    EXPECT_TRUE(open.click());
    EXPECT_TRUE(screenObject.activeSelf());
}

// The counts fit one polygon for each quarter turn begun: 0.2 of a turn is 72 degrees and needs
// one, 0.6 is 216 degrees and needs three (90 + 90 + 36), a full turn needs four, and an empty
// fill draws nothing.
TEST(UiImage, RadialFillDrawsAClockHandSectorFromTwelveClockwise) {
    struct Case {
        float fill;
        size_t pieces;
    };
    for (Case c : {Case{0, 0}, Case{0.2f, 1}, Case{0.6f, 3}, Case{1, 4}}) {
        SCOPED_TRACE(c.fill);
        UiTestScene s;
        GameObject& o = s.add("Lock", s.canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100}});
        Image& img = o.addComponent<Image>();
        img.setFillMethod(FillMethod::Radial);
        img.setFillAmount(c.fill);
        RecordingPainter p;
        drawUi(s.e, p);
        auto polys = p.of(RecordingPainter::Kind::Polygon);
        ASSERT_EQ(polys.size(), c.pieces);
        // An empty fill has no first or last polygon to look at.
        if (!c.pieces) continue;
        const Vec2 centre{640, 360};
        EXPECT_FLOAT_EQ(polys.front()->points.front().x, centre.x);
        // Starts straight up from the centre...
        EXPECT_NEAR(polys.front()->points[1].x, centre.x, 1e-3);
        EXPECT_NEAR(polys.front()->points[1].y, centre.y - 50, 1e-3);
        // ...and ends at the fill's angle, clockwise on screen.
        const Vec2 end = polys.back()->points.back();
        // The angle runs from twelve o'clock, so sine gives x and minus cosine gives y, as y grows
        // downwards. For 0.2 the hand ends near (687.55, 344.55), on a circle of radius 50.
        const float a = c.fill * 6.2831853f;
        EXPECT_NEAR(end.x, centre.x + 50 * std::sin(a), 1e-2);
        EXPECT_NEAR(end.y, centre.y - 50 * std::cos(a), 1e-2);
    }
}
