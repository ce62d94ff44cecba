#include <gtest/gtest.h>

#include <vector>

#include "UiTestScene.h"
#include "engine/ui/VirtualJoystick.h"
#include "engine/ui/Widgets.h"

using namespace engine;
using namespace engine::ui;

namespace {

class TestSkills : public Component {
public:
    int heals = 0, adds = 0;
    static void describe(Fields& f) {
        f.handler("btnHeal", &TestSkills::btnHeal);
        f.handler("btnAdd", &TestSkills::btnAdd);
    }
    void btnHeal() { ++heals; }
    void btnAdd() { ++adds; }
};

struct Registered {
    Registered() { ComponentType::registerAs<TestSkills>("TestSkills"); }
};
const Registered registered;

// 1280x720: the stick's zone is below y = 288. Heal at pixels 1100..1200 by 550..650
// and +1 at 950..1050 by 550..650, both inside the zone, as the level's skills are.
struct ThumbScene : UiTestScene {
    GameObject& player = e.createObject("Player");
    VirtualJoystick& stick = e.createObject("Joystick").addComponent<VirtualJoystick>();
    GameObject& skillsObject = e.createObject("Skills");
    TestSkills& skills = skillsObject.addComponent<TestSkills>();
    ThumbScene() {
        stick.setTarget(&player);
        button("Heal", {1100, 70}, "TestSkills.btnHeal");
        button("Add", {950, 70}, "TestSkills.btnAdd");
    }
    void button(const char* name, Vec2 bottomLeft, const char* handler) {
        Button& b = add(name, canvas, {{0, 0}, {0, 0}, {0, 0}, bottomLeft, {100, 100}}).addComponent<Button>();
        b.setTarget(&skillsObject);
        b.setHandler(handler);
    }
};

constexpr Vec2 kHeal{1150, 600}, kAdd{1000, 600}, kStick{300, 600}, kUpper{300, 100};

enum class Kind { down, move, up, mouseDown, mouseUp, focusLost };
struct Event {
    Kind kind;
    int finger;
    Vec2 at;
};
Event down(int f, Vec2 at) { return {Kind::down, f, at}; }
Event move(int f, Vec2 at) { return {Kind::move, f, at}; }
Event up(int f, Vec2 at) { return {Kind::up, f, at}; }

// One frame: the events, the UI pass, the tick.
void frame(ThumbScene& s, const std::vector<Event>& events) {
    Input& in = s.e.input();
    for (const Event& ev : events) {
        switch (ev.kind) {
            case Kind::down: in.touchDown(ev.finger, ev.at); break;
            case Kind::move: in.touchMove(ev.finger, ev.at); break;
            case Kind::up: in.touchUp(ev.finger, ev.at); break;
            case Kind::mouseDown: in.pointer = {ev.at, true, true, false}; break;
            case Kind::mouseUp: in.pointer = {ev.at, false, false, true}; break;
            case Kind::focusLost: in.clear(); break;
        }
    }
    routePointer(s.e, in, s.screen);
    s.e.tick(1.0f / 60);
}

}  // namespace

TEST(TwoThumbs, EachFingerKeepsItsOwnGesture) {
    struct Case {
        const char* name;
        std::vector<std::vector<Event>> frames;
        int heals, adds;
        bool steering;      // at the end
        int steeringFinger;  // when steering
        float stickX;        // the stick's sideways deflection at the end
    };
    const Vec2 right = kStick + Vec2{160, 0}, left = kStick - Vec2{160, 0};
    const Case cases[] = {
        {"steer, a second finger taps Heal",
         {{down(1, kStick)}, {move(1, right)}, {down(2, kHeal)}, {up(2, kHeal)}}, 1, 0, true, 1, 1},
        {"Heal held first, then a finger steers, Heal lifts",
         {{down(5, kHeal)}, {down(6, kStick)}, {move(6, left)}, {up(5, kHeal)}}, 1, 0, true, 6, -1},
        {"the steering finger lifts while Heal is held: the stick stops, Heal still clicks",
         {{down(1, kStick)}, {move(1, right)}, {down(2, kHeal)}, {up(1, right)}, {up(2, kHeal)}}, 1, 0, false, 0, 0},
        {"both skills tapped at once while steering",
         {{down(1, kStick)}, {move(1, right)}, {down(2, kHeal), down(3, kAdd)}, {up(3, kAdd), up(2, kHeal)}},
         1, 1, true, 1, 1},
        {"a second finger in the zone does not take the stick over",
         {{down(1, kStick)}, {move(1, right)}, {down(2, {800, 600})}, {move(2, {600, 600})}}, 0, 0, true, 1, 1},
        {"after the steering finger lifts, the next one in the zone steers from where it lands",
         {{down(1, kStick)}, {up(1, kStick)}, {down(2, {800, 600})}, {move(2, {640, 600})}}, 0, 0, true, 2, -1},
        {"a finger that starts on a button never steers, even dragged into the zone",
         {{down(1, kHeal)}, {move(1, kStick)}, {move(1, right)}}, 0, 0, false, 0, 0},
        {"a finger from the upper screen never steers; one in the zone does meanwhile",
         {{down(1, kUpper)}, {down(2, kStick)}, {move(1, kStick)}, {move(2, right)}}, 0, 0, true, 2, 1},
        {"a press dragged off Heal and lifted elsewhere clicks nothing; the stick goes on",
         {{down(1, kStick)}, {move(1, right)}, {down(2, kHeal)}, {move(2, {700, 200})}, {up(2, {700, 200})}},
         0, 0, true, 1, 1},
        {"a lost focus drops every finger: no click when Heal's finger lifts later",
         {{down(1, kStick)}, {move(1, right)}, {down(2, kHeal)}, {{Kind::focusLost, 0, {}}}, {up(2, kHeal)}},
         0, 0, false, 0, 0},
        {"the mouse steers while a finger taps Heal",
         {{{Kind::mouseDown, 0, kStick}}, {down(4, kHeal)}, {up(4, kHeal)}}, 1, 0, true, int(Input::kMouseContact), 0},
        {"a tap on Heal within one frame",
         {{down(1, kStick)}, {down(2, kHeal), up(2, kHeal)}}, 1, 0, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThumbScene s;
        for (const auto& events : c.frames) frame(s, events);
        EXPECT_EQ(s.skills.heals, c.heals);
        EXPECT_EQ(s.skills.adds, c.adds);
        EXPECT_EQ(s.stick.isHeld(), c.steering);
        if (c.steering) {
            EXPECT_EQ(s.stick.heldContact(), c.steeringFinger);
        }
        EXPECT_NEAR(s.stick.stickValue().x, c.stickX, 1e-5f);
    }
}

TEST(TwoThumbs, TheSteeringFingerStillMovesTheTargetWhileAnotherPresses) {
    ThumbScene s;
    frame(s, {down(1, kStick)});
    frame(s, {move(1, kStick + Vec2{160, 0})});
    const float x0 = s.player.position().x;
    frame(s, {down(2, kHeal)});
    frame(s, {up(2, kHeal)});
    EXPECT_GT(s.player.position().x, x0);
    EXPECT_EQ(s.skills.heals, 1);
}

TEST(TouchInput, TheFirstFingerIsThePointerUntilItLifts) {
    Input in;
    in.touchDown(7, {10, 20});
    in.touchDown(8, {30, 40});
    EXPECT_TRUE(in.pointerIsTouch());
    EXPECT_EQ(in.pointer.position, (Vec2{10, 20}));
    EXPECT_TRUE(in.pointer.pressedThisFrame && in.pointer.held);
    in.endFrame();
    in.touchMove(8, {35, 45});  // the second finger moves the pointer not
    in.touchMove(7, {12, 22});
    EXPECT_EQ(in.pointer.position, (Vec2{12, 22}));
    in.touchUp(7, {12, 22});
    EXPECT_TRUE(in.pointer.releasedThisFrame && !in.pointer.held);
    ASSERT_EQ(in.touches().size(), 2u);  // the lifted one for this frame still
    in.endFrame();
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].id, 8);
    EXPECT_FALSE(in.pointerIsTouch());
    // A finger already down does not become the pointer; the next one down does.
    in.touchMove(8, {50, 50});
    EXPECT_EQ(in.pointer.position, (Vec2{12, 22}));
    in.touchDown(9, {60, 60});
    EXPECT_EQ(in.pointer.position, (Vec2{60, 60}));

    // Contacts: the fingers alone while one is the pointer, the mouse as well otherwise.
    std::vector<std::int64_t> ids;
    in.forEachContact([&](std::int64_t id, const Input::Pointer&) { ids.push_back(id); });
    EXPECT_EQ(ids, (std::vector<std::int64_t>{8, 9}));
    in.clear();
    ids.clear();
    in.forEachContact([&](std::int64_t id, const Input::Pointer&) { ids.push_back(id); });
    EXPECT_EQ(ids, (std::vector<std::int64_t>{Input::kMouseContact}));
}

TEST(TouchInput, MoreFingersThanItTracksAreIgnoredAndUnknownOnesChangeNothing) {
    Input in;
    for (int f = 0; f < int(Input::kMaxTouches) + 2; ++f) in.touchDown(100 + f, {float(f), 0});
    EXPECT_EQ(in.touches().size(), Input::kMaxTouches);
    in.touchUp(100 + int(Input::kMaxTouches), {0, 0});  // never tracked
    in.touchMove(999, {5, 5});
    in.endFrame();
    EXPECT_EQ(in.touches().size(), Input::kMaxTouches);
    for (const Input::Touch& t : in.touches()) EXPECT_TRUE(t.state.held);
}

TEST(TwoThumbs, AHandFullOfFingersReplacedAtOnceStillPressesWhatEachTouches) {
    // The mouse held, ten fingers down, all ten lifted and ten new ones down on Heal the
    // next frame: every contact the UI follows at once, none mistaken for another.
    ThumbScene s;
    frame(s, {{Kind::mouseDown, 0, {640, 100}}});
    std::vector<Event> down10, up10, heal10, lift10;
    for (int f = 0; f < int(Input::kMaxTouches); ++f) {
        down10.push_back(down(f, {600.0f + f, 600}));
        up10.push_back(up(f, {600.0f + f, 600}));
        heal10.push_back(down(100 + f, kHeal));
        lift10.push_back(up(100 + f, kHeal));
    }
    frame(s, down10);
    EXPECT_EQ(s.stick.heldContact(), 0);  // the first finger in the zone steers
    frame(s, up10);
    frame(s, heal10);
    frame(s, lift10);
    EXPECT_EQ(s.skills.heals, 10);
    EXPECT_FALSE(s.stick.isHeld());
}
