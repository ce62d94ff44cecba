#include <gtest/gtest.h>

#include "RecordingPainter.h"
#include "UiTestScene.h"
#include "engine/core/Log.h"
#include "engine/core/ScreenInfo.h"
#include "engine/ui/VirtualJoystick.h"
#include "engine/ui/Widgets.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Has no data of its own; it exists so that a handler can ask for a component of this type.
class TestLock : public Component {};

class TestShop : public Component {
public:
    int restarts = 0;
    // Stays null until btnRecover is called with a lock, which lets the failure cases show that no
    // such call took place.
    TestLock* recovered = nullptr;
    static void describe(Fields& f) {
        f.handler("btnRestart", &TestShop::btnRestart);
        f.handler("btnRecover", &TestShop::btnRecover);
    }
    void btnRestart() { ++restarts; }
    // A button's argument is an object, so the TestLock on it has to be found before this can be
    // called.
    void btnRecover(TestLock* lock) { recovered = lock; }
};

// The constructor runs during static initialisation, so both types are known by name before a test
// builds a scene or a button looks up its handler.
struct Registered {
    Registered() {
        ComponentType::registerAs<TestLock>("TestLock");
        ComponentType::registerAs<TestShop>("TestShop");
    }
};
const Registered registered;

// A 200x100 button in the middle of a 1280x720 screen: pixels 540..740 by 310..410.
struct ButtonScene : UiTestScene {
    // Members are initialised from top to bottom, so each object has to be declared before the
    // component added to it.
    GameObject& shopObject = e.createObject("Shop");
    TestShop& shop = shopObject.addComponent<TestShop>();
    GameObject& buttonObject = add("Restart", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {200, 100}});
    Button& button = buttonObject.addComponent<Button>();
    ButtonScene() {
        button.setTarget(&shopObject);
        button.setHandler("TestShop.btnRestart");
    }
};

// The second point lies 160 pixels to the right of the button's edge at x = 740.
constexpr Vec2 kOnButton{640, 360}, kOffButton{900, 360};
constexpr Rect kButtonPixels{540, 310, 200, 100};

}  // namespace

// The click is decided at release. Leaving the button clears its pressed state but does not end
// the gesture, so coming back before the release still clicks, while a press that began elsewhere
// never turns into one.
TEST(UiButton, ClicksOnlyWhenAPressOnItIsReleasedOverIt) {
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // press at the first point, drag through the rest, release at the last
        int clicks;
    };
    for (const Case& c : {Case{"tap", {kOnButton}, 1}, Case{"small drag inside", {kOnButton, {560, 320}}, 1},
                          Case{"dragged off", {kOnButton, kOffButton}, 0},
                          Case{"off and back on", {kOnButton, kOffButton, kOnButton}, 1},
                          Case{"pressed elsewhere, released on it", {kOffButton, kOnButton}, 0}}) {
        SCOPED_TRACE(c.name);
        ButtonScene s;
        bool startedOnButton = s.press(c.path.front());
        EXPECT_EQ(startedOnButton, c.path.front() == kOnButton);  // the UI keeps a press it received
        EXPECT_EQ(s.button.pressed(), c.path.front() == kOnButton);
        // The first point was the press, so a tap, with a path of one point, skips the loop and is
        // released where it began.
        for (size_t i = 1; i < c.path.size(); ++i) {
            // The answer given at the press holds for the whole gesture, even while the pointer is
            // off the button.
            EXPECT_EQ(s.drag(c.path[i]), startedOnButton);
            EXPECT_EQ(s.button.pressed(), startedOnButton && contains(kButtonPixels, c.path[i])) << i;
        }
        s.release(c.path.back());
        EXPECT_EQ(s.shop.restarts, c.clicks);
        EXPECT_FALSE(s.button.pressed());
    }
}

TEST(UiButton, PressedLookShowsWhileHeld) {
    ButtonScene s;
    RecordingPainter idle;
    drawUi(s.e, idle);
    EXPECT_TRUE(idle.calls.empty());  // no sprites: the button itself draws nothing at rest
    s.press(kOnButton);
    // A new painter, so that the single fill counted below comes from the held frame alone.
    RecordingPainter held;
    drawUi(s.e, held);
    ASSERT_EQ(held.of(RecordingPainter::Kind::Fill).size(), 1u);
    EXPECT_EQ(held.calls[0].rect, kButtonPixels);
}

// The argument is set as an object, but btnRecover asks for a TestLock, so the one on that object
// is passed. Comparing addresses shows that it is the same component and not another of its type.
TEST(UiButton, AHandlerTakingAComponentGetsTheArgumentObjectsOne) {
    ButtonScene s;
    GameObject& lockObject = s.e.createObject("Lock3");
    TestLock& lock = lockObject.addComponent<TestLock>();
    s.button.setHandler("TestShop.btnRecover");
    s.button.setArgument(&lockObject);
    EXPECT_TRUE(s.button.click());
    EXPECT_EQ(s.shop.recovered, &lock);
}

// Because the press is still taken, nothing behind a disabled button receives it. Neither the
// release nor a direct click() reaches the handler, and enabling the button again brings its
// clicks back without binding it anew.
TEST(UiButton, ANonInteractableButtonTakesThePointerButNeverClicks) {
    ButtonScene s;
    s.button.setInteractable(false);
    EXPECT_TRUE(s.press(kOnButton));
    EXPECT_FALSE(s.button.pressed());
    s.release(kOnButton);
    EXPECT_FALSE(s.button.click());
    EXPECT_EQ(s.shop.restarts, 0);
    s.button.setInteractable(true);
    s.press(kOnButton);
    s.release(kOnButton);
    EXPECT_EQ(s.shop.restarts, 1);
}

// Each case breaks one link between the button and its handler: the name, the target, or the
// component needed from the argument. The error has to carry the button's path as well as the
// reason, so that the faulty object can be found in a scene.
TEST(UiButton, BrokenBindingsLogAnErrorNamingTheButtonAndCallNothing) {
    struct Case {
        const char* name;
        const char* handler;
        bool target, argument;
        const char* fragment;
    };
    for (const Case& c : {Case{"unknown method", "TestShop.btnNope", true, false, "no handler 'TestShop.btnNope'"},
                          Case{"unknown type", "Nobody.btnRestart", true, false, "no handler 'Nobody.btnRestart'"},
                          Case{"not qualified", "btnRestart", true, false, "no handler 'btnRestart'"},
                          Case{"no target", "TestShop.btnRestart", false, false, "has no target object"},
                          Case{"argument missing", "TestShop.btnRecover", true, false, "needs a TestLock"},
                          Case{"argument lacks it", "TestShop.btnRecover", true, true, "/Shop has none"}}) {
        SCOPED_TRACE(c.name);
        ButtonScene s;
        s.button.setHandler(c.handler);
        if (!c.target) s.button.setTarget(nullptr);
        if (c.argument) s.button.setArgument(&s.shopObject);  // an object without a TestLock
        // Created after the bindings are set, so it holds what the click logs and not the setup.
        LogCapture log;
        s.press(kOnButton);
        s.release(kOnButton);
        EXPECT_TRUE(log.contains(LogLevel::Error, "Button /Canvas/Restart")) << c.name;
        // On failure this prints the last logged message. The check for an empty log is needed
        // because back() must not be called on an empty list.
        EXPECT_TRUE(log.contains(LogLevel::Error, c.fragment)) << (log.entries().empty() ? "" : log.entries().back().message);
        EXPECT_EQ(s.shop.restarts, 0);
        EXPECT_EQ(s.shop.recovered, nullptr);
    }
}

// A target that has gone counts as no target: click() returns false and logs the same error as for
// a button that never had one, instead of using the removed object.
TEST(UiButton, ATargetRemovedAfterBindingIsReportedNotFollowed) {
    ButtonScene s;
    s.e.remove(s.shopObject);
    s.e.tick(1.0f / 60);
    LogCapture log;
    EXPECT_FALSE(s.button.click());
    EXPECT_TRUE(log.contains(LogLevel::Error, "has no target object"));
}

// ---- joystick ----------------------------------------------------------------

namespace {

// The player starts at the origin, so its position after a few frames is also the distance it has
// moved.
struct StickScene : UiTestScene {
    GameObject& player = e.createObject("Player");
    GameObject& stickObject = e.createObject("Joystick");
    VirtualJoystick& stick = stickObject.addComponent<VirtualJoystick>();
    StickScene() {
        stick.setTarget(&player);
        stick.setMoveSpeed(4);
    }
    // Runs a frame without a new press or release, keeping the pointer where it was and as it was;
    // keys that are down go on acting.
    void idleFrame() { pointerFrame(e.input().pointer.position, e.input().pointer.held, false, false); }
};

// The length of one frame, in which the expected distances are counted.
constexpr float kDt = 1.0f / 60;

void expectVec(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

// The key stays down for both frames. The first moves the player by 4 * kDt and the second, at
// speed 8, by 8 * kDt, which adds up to 12 * kDt and shows that a new speed applies from the very
// next frame.
TEST(UiJoystick, KeysTurnTheTargetTowardTheirDirectionAndMoveItAtMoveSpeed) {
    struct Case {
        Key key;
        Vec3 direction;
    };
    for (Case c : {Case{Key::W, {0, 0, 1}}, Case{Key::D, {1, 0, 0}}, Case{Key::S, {0, 0, -1}},
                   Case{Key::A, {-1, 0, 0}}, Case{Key::Up, {0, 0, 1}}, Case{Key::Left, {-1, 0, 0}}}) {
        StickScene s;
        s.e.input().press(c.key);
        s.idleFrame();
        expectVec(s.player.forward(), c.direction);
        expectVec(s.player.position(), c.direction * (4 * kDt));
        s.stick.setMoveSpeed(8);  // the speed upgrade
        s.idleFrame();
        expectVec(s.player.position(), c.direction * (12 * kDt));
    }
}

// Position and rotation are compared exactly, since idle frames must not let the target drift at
// all. The starting rotation is not the default, so a reset would show up as well.
TEST(UiJoystick, NoInputLeavesTheTargetStillAndTheBotsStickReplacesInput) {
    StickScene s;
    s.player.setRotation(Quat::axisAngle(Vec3::up(), 1.0f));
    Quat before = s.player.rotation();
    for (int i = 0; i < 5; ++i) s.idleFrame();
    EXPECT_EQ(s.player.position(), Vec3{});
    EXPECT_EQ(s.player.rotation(), before);
    EXPECT_EQ(s.stick.stickValue(), Vec2{});

    s.e.input().press(Key::A);  // ignored while the bot steers
    // Although A is down, the player moves only along +Z. Once the external stick is taken away,
    // the same held key moves it along -X, on top of the step already made.
    s.stick.setExternalStick(Vec2{0, 1});
    s.idleFrame();
    expectVec(s.player.position(), {0, 0, 4 * kDt});
    s.stick.setExternalStick(std::nullopt);
    s.idleFrame();
    expectVec(s.player.position(), {-4 * kDt, 0, 4 * kDt});
}

TEST(UiJoystick, ADragInTheLowerScreenStartsTheStickAndOneInTheUpperScreenDoesNot) {
    StickScene s;
    // 1280x720, lower 60%: below y = 288.
    s.press({100, 200});
    s.drag({180, 200});
    EXPECT_FALSE(s.stick.isHeld());
    s.release({180, 200});
    EXPECT_EQ(s.player.position(), Vec3{});

    s.press({300, 600});
    EXPECT_TRUE(s.stick.isHeld());
    EXPECT_EQ(s.stick.stickOrigin(), (Vec2{300, 600}));
    s.drag({300 + 160, 600});  // twice the radius to the right: full deflection
    EXPECT_NEAR(s.stick.stickValue().x, 1, 1e-5f);
    // Only the drag moved the player: at the press the pointer lies on the stick's origin, which
    // is no deflection, so the total is one frame's step.
    expectVec(s.player.position(), {4 * kDt, 0, 0});
    expectVec(s.player.forward(), {1, 0, 0});

    RecordingPainter painter;
    drawUi(s.e, painter);
    const auto* base = painter.imageOf("joystick_base");
    const auto* knob = painter.imageOf("joystick_knob");
    ASSERT_TRUE(base && knob);
    EXPECT_EQ(base->rect, (Rect{220, 520, 160, 160}));  // radius 80 about the origin
    // The pointer is at x = 460, but the knob stops one radius from the origin, at 300 + 80.
    EXPECT_EQ(knob->rect.x + knob->rect.w / 2, 380);     // held at the rim
    EXPECT_EQ(knob->rect.y + knob->rect.h / 2, 600);

    s.release({460, 600});
    EXPECT_FALSE(s.stick.isHeld());
    // Compared exactly after one more frame, so any movement left over after the release would
    // show.
    Vec3 stopped = s.player.position();
    s.idleFrame();
    EXPECT_EQ(s.player.position(), stopped);
    RecordingPainter after;
    drawUi(s.e, after);
    EXPECT_EQ(after.imageOf("joystick_base"), nullptr);
}

// The radius is in CSS px: at pixel ratio 3 the same thumb travel in window pixels is a
// third of the deflection, and the base is drawn three times as wide.
TEST(UiJoystick, TheRadiusScalesWithThePixelRatio) {
    for (float ratio : {1.0f, 3.0f}) {
        SCOPED_TRACE(ratio);
        StickScene s;
        s.e.service<ScreenInfo>().pixelRatio = ratio;
        s.press({300, 600});
        s.drag({300 + 40, 600});  // half of radius 80 at ratio 1
        const float expected = stickDeflection({300, 600}, {340, 600}, {80 * ratio, 0.1f, 1.5f}).x;
        EXPECT_NEAR(s.stick.stickValue().x, expected, 1e-5f);
        RecordingPainter painter;
        drawUi(s.e, painter);
        const auto* base = painter.imageOf("joystick_base");
        ASSERT_TRUE(base);
        EXPECT_FLOAT_EQ(base->rect.w, 160 * ratio);
    }
}

TEST(UiJoystick, APressTheUiTakesNeverStartsTheStick) {
    StickScene s;
    // Position and size count from the lower left corner, so heights 70 to 170 become 720 - 170 =
    // 550 to 720 - 70 = 650 on the screen.
    GameObject& b = s.add("Pause", s.canvas, {{0, 0}, {0, 0}, {0, 0}, {250, 70}, {100, 100}});  // pixels 250..350 by 550..650
    b.addComponent<Button>();
    EXPECT_TRUE(s.press({300, 600}));
    // The drag ends 100 pixels beyond the button's edge, over ground where a new press would start
    // the stick, yet the gesture stays with the UI.
    EXPECT_TRUE(s.drag({450, 600}));
    EXPECT_FALSE(s.stick.isHeld());
    EXPECT_EQ(s.stick.stickValue(), Vec2{});
    EXPECT_EQ(s.player.position(), Vec3{});
    // The release ends the UI's hold on the gesture, so the next press is judged anew.
    s.release({450, 600});
    // Beside the button the same press steers.
    EXPECT_FALSE(s.press({500, 600}));
    EXPECT_TRUE(s.stick.isHeld());
}
