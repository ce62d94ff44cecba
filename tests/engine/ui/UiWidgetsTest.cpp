#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "RecordingPainter.h"
#include "UiTestScene.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/Widgets.h"
#include "support/TempAssets.h"

using namespace engine;
using namespace engine::ui;
using Kind = RecordingPainter::Kind;

namespace {

void expectRect(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.w, expected.w, 1e-3f);
    EXPECT_NEAR(actual.h, expected.h, 1e-3f);
}

}  // namespace

TEST(UiLayout, NestedRectsFollowTheirAnchorsAtEveryScreenSize) {
    UiTestScene s;
    // A panel in the bottom-right corner, a padded child filling it, and a
    // label pinned to that child's top-left corner.
    GameObject& panel = s.add("Panel", s.canvas, {{1, 0}, {1, 0}, {1, 0}, {-20, 20}, {200, 100}});
    GameObject& inner = s.add("Inner", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-20, -20}});
    GameObject& label = s.add("Label", inner, {{0, 1}, {0, 1}, {0, 1}, {5, -5}, {50, 20}});
    GameObject& plain = s.e.createObject("Plain", &inner);  // no UiRect: fills its parent
    label.addComponent<Image>().setSprite({"label"});

    for (Vec2 screen : {Vec2{1280, 720}, Vec2{2560, 1440}, Vec2{1280, 1440}}) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        float k = s.canvas.getComponent<Canvas>()->scaler().scaleFactor(screen);
        float W = screen.x, H = screen.y;
        expectRect(screenRect(panel, screen), {W - 220 * k, H - 120 * k, 200 * k, 100 * k});
        expectRect(screenRect(inner, screen), {W - 210 * k, H - 110 * k, 180 * k, 80 * k});
        expectRect(screenRect(label, screen), {W - 205 * k, H - 105 * k, 50 * k, 20 * k});
        expectRect(screenRect(plain, screen), screenRect(inner, screen));
        RecordingPainter painter(screen);
        drawUi(s.e, painter);
        ASSERT_NE(painter.imageOf("label"), nullptr);
        expectRect(painter.imageOf("label")->rect, screenRect(label, screen));
    }
    // The blended scale of a screen taller than the reference: sqrt(2) at match 0.5.
    EXPECT_NEAR(canvasScale(label, {1280, 1440}), std::sqrt(2.0f), 1e-4f);
}

TEST(UiLayout, CanvasesDrawBySortOrderAndTreesInHierarchyOrderSkippingInactive) {
    UiTestScene s;
    s.canvas.getComponent<Canvas>()->sortOrder = 5;
    GameObject& front = s.add("Front", s.canvas, {});
    front.addComponent<Image>().setSprite({"front"});
    GameObject& back = s.e.createObject("Back");
    back.addComponent<Canvas>();  // made later but ordered first
    GameObject& a = s.add("A", back, {});
    a.addComponent<Image>().setSprite({"a"});
    GameObject& a1 = s.add("A1", a, {});
    a1.addComponent<Image>().setSprite({"a1"});
    GameObject& b = s.add("B", back, {});
    b.addComponent<Image>().setSprite({"b"});
    GameObject& hidden = s.add("Hidden", back, {});
    hidden.addComponent<Image>().setSprite({"hidden"});
    hidden.setActive(false);
    GameObject& off = s.add("Off", back, {});
    off.addComponent<Image>().setSprite({"off"});
    off.getComponent<Image>()->setEnabled(false);

    RecordingPainter painter;
    drawUi(s.e, painter);
    std::vector<std::string> order;
    for (const auto& c : painter.calls) order.push_back(c.texture);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a1", "b", "front"}));
}

TEST(UiText, RichTextDrawsStyledRunsAlignedInItsRectAndKeepsItsLayout) {
    UiTestScene s;
    GameObject& o = s.add("Title", s.canvas, {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {400, 60}});
    Text& t = o.addComponent<Text>();
    t.setFontSize(20);
    t.setAlignment(Align::Center);
    t.setText("Level  <color=#FF0000>1</color> - Shanghai");
    EXPECT_EQ(t.text(), "Level  <color=#FF0000>1</color> - Shanghai");  // read back as written

    RecordingPainter painter({2560, 1440});  // canvas scale 2: 40 px text
    drawUi(s.e, painter);
    auto texts = painter.of(Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    const TextLayout& l = texts[0]->layout;
    ASSERT_EQ(l.runs.size(), 3u);
    EXPECT_EQ(l.runs[0].text, "Level  ");
    EXPECT_EQ(l.runs[1].text, "1");
    EXPECT_EQ(l.runs[1].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(l.runs[2].color, Color::white());
    EXPECT_FLOAT_EQ(l.runs[0].size, 40);
    // 19 visible characters of 20 px, centred in the 800 px wide, 120 px high rect at the top left.
    EXPECT_FLOAT_EQ(l.width, 380);
    EXPECT_FLOAT_EQ(texts[0]->origin.x, (800 - 380) / 2.0f);
    EXPECT_FLOAT_EQ(texts[0]->origin.y, (120 - 48) / 2.0f);

    // Unchanged text reuses its layout; a new text or colour rebuilds it.
    const void* firstRuns = texts[0]->runsData;
    drawUi(s.e, painter);
    EXPECT_EQ(painter.of(Kind::Text)[1]->runsData, firstRuns);
    t.setColor({0, 1, 0, 1});
    t.setText("Level  2");
    painter.calls.clear();
    drawUi(s.e, painter);
    ASSERT_EQ(painter.of(Kind::Text).size(), 1u);
    const TextLayout& changed = painter.of(Kind::Text)[0]->layout;
    ASSERT_EQ(changed.runs.size(), 1u);
    EXPECT_EQ(changed.runs[0].text, "Level  2");
    EXPECT_EQ(changed.runs[0].color, (Color{0, 1, 0, 1}));
}

TEST(UiImage, FillIsClampedAndShowsOnlyTheFilledPart) {
    struct Case {
        float set, expected;
    };
    Image img;
    for (Case c : {Case{1.5f, 1}, Case{-1, 0}, Case{0.25f, 0.25f}, Case{std::nanf(""), 0}}) {
        img.setFillAmount(c.set);
        EXPECT_FLOAT_EQ(img.fillAmount(), c.expected) << c.set;
    }

    UiTestScene s;
    GameObject& bar = s.add("Bar", s.canvas, {{0, 1}, {0, 1}, {0, 1}, {100, -100}, {200, 40}});
    Image& i = bar.addComponent<Image>();
    i.setSprite({"bar"});
    i.setFillAmount(0.25f);
    struct Shown {
        FillMethod method;
        Rect rect;
        Vec2 uv0, uv1;
    };
    for (Shown c : {Shown{FillMethod::None, {100, 100, 200, 40}, {0, 0}, {1, 1}},
                    Shown{FillMethod::Horizontal, {100, 100, 50, 40}, {0, 0}, {0.25f, 1}},
                    Shown{FillMethod::Vertical, {100, 130, 200, 10}, {0, 0.75f}, {1, 1}}}) {
        i.setFillMethod(c.method);
        RecordingPainter painter;
        drawUi(s.e, painter);
        ASSERT_EQ(painter.calls.size(), 1u);
        expectRect(painter.calls[0].rect, c.rect);
        EXPECT_EQ(painter.calls[0].uv0, c.uv0);
        EXPECT_EQ(painter.calls[0].uv1, c.uv1);
    }
    i.setFillAmount(0);
    RecordingPainter empty;
    drawUi(s.e, empty);
    EXPECT_TRUE(empty.calls.empty());

    // Without a sprite the image is a flat panel of its colour.
    i.setSprite({});
    i.setFillMethod(FillMethod::None);
    i.setColor({0, 0, 0, 0.5f});
    RecordingPainter panel;
    drawUi(s.e, panel);
    ASSERT_EQ(panel.of(Kind::Fill).size(), 1u);
    EXPECT_EQ(panel.calls[0].color, (Color{0, 0, 0, 0.5f}));
}

TEST(UiSlider, ValueIsClampedToItsRangeAndDrivesTheFill) {
    UiTestScene s;
    GameObject& o = s.add("Health", s.canvas, {});
    GameObject& fillObj = s.add("Fill", o, {});
    Image& fill = fillObj.addComponent<Image>();
    Slider& slider = o.addComponent<Slider>();
    slider.setRange(0, 200);
    slider.setFillImage(&fill);
    slider.setValue(50);
    s.e.tick(1.0f / 60);  // the start gives a plain fill image its method
    EXPECT_EQ(fill.fillMethod(), FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.25f);
    slider.setValue(500);
    EXPECT_FLOAT_EQ(slider.value(), 200);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 1);
    slider.setValue(-3);
    EXPECT_FLOAT_EQ(slider.value(), 0);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0);
}

namespace {
// Looks down -Z from above: x and y map straight to pixels, points at z < 0 are behind.
struct FakeProjector : WorldProjector {
    bool worldToScreen(Vec3 w, Vec2& out) const override {
        if (w.z < 0) return false;
        out = {640 + w.x * 10, 360 - w.y * 10};
        return true;
    }
};
}  // namespace

TEST(UiTextLabel3D, DrawsCentredOnTheProjectedPointOnlyWithAProjector) {
    UiTestScene s;
    GameObject& o = s.e.createObject("Zombie");
    o.setPosition({10, 5, 1});
    TextLabel3D& label = o.addComponent<TextLabel3D>();
    label.setText("<size=40>Hi</size>");
    label.setFontSize(20);
    label.setOffset({0, 1, 0});
    label.setColor({1, 0, 0, 1});

    FakeProjector projector;
    RecordingPainter none;
    drawUi(s.e, none);  // no projector: no labels
    EXPECT_TRUE(none.of(Kind::Text).empty());

    RecordingPainter painter;  // 720 px high: sizes as written
    drawUi(s.e, painter, &projector);
    auto texts = painter.of(Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    // Projected to (740, 300); "Hi" at 40 px is 40 wide and 48 high.
    EXPECT_FLOAT_EQ(texts[0]->origin.x, 720);
    EXPECT_FLOAT_EQ(texts[0]->origin.y, 276);
    EXPECT_EQ(texts[0]->layout.runs[0].color, (Color{1, 0, 0, 1}));

    RecordingPainter twice({2560, 1440});  // follows the screen height
    drawUi(s.e, twice, &projector);
    ASSERT_EQ(twice.of(Kind::Text).size(), 1u);
    EXPECT_FLOAT_EQ(twice.of(Kind::Text)[0]->layout.width, 80);

    o.setPosition({10, 5, -1});  // behind the camera
    RecordingPainter behind;
    drawUi(s.e, behind, &projector);
    EXPECT_TRUE(behind.of(Kind::Text).empty());
}

// Counts over leaders in a fight stand on one another unless the later steps off; it
// steps to the side its own point lies (beside, above, below), and a label that does
// not keep clear stays where it is, over them or not.
TEST(UiTextLabel3D, LabelsThatKeepClearStepOffTheOnesPlacedBeforeOnTheirOwnSide) {
    UiTestScene s;
    FakeProjector projector;
    struct Case {
        Vec3 at;
        bool keepClear;
        float x, y;  // where it is drawn (top-left)
    };
    // "Hi" at 40 px is 40 wide and 48 high, centred on its point (10 px a unit).
    // Above and below, 2 px apart; side by side, a space of the label's size (0.3 of its
    // height), so that two counts never read as one number.
    const float gap = 2, side = 0.3f * 48;
    const std::vector<Case> cases = {
        {{0, 0, 1}, true, 620, 336},                     // first placed: centred on (640, 360)
        {{1, 0.5f, 1}, true, 660 + side, 331},           // right of it, more across than up: beside, on the right
        {{-1, 0, 1}, true, 620 - 40 - side, 336},        // on the left
        {{0.2f, 2, 1}, true, 622, 331 - 48 - gap},       // mostly above: above it, and above the right one it would crowd
        {{0, -2, 1}, true, 620, 336 + 48 + gap},         // mostly below: below it
        {{0, 0, 1}, true, 620, 331 - 2 * (48 + gap)},    // the same point: up, above the one above too
        {{30, 0, 1}, true, 920, 336},                  // clear of all: untouched
        {{0, 0, 1}, false, 620, 336},                  // does not keep clear
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        GameObject& o = s.e.createObject("Leader" + std::to_string(i));
        o.setPosition(cases[i].at);
        TextLabel3D& l = o.addComponent<TextLabel3D>();
        l.setText("<size=40>Hi</size>");
        l.setKeepClear(cases[i].keepClear);
    }
    RecordingPainter painter;
    drawUi(s.e, painter, &projector);
    auto texts = painter.of(Kind::Text);
    ASSERT_EQ(texts.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_FLOAT_EQ(texts[i]->origin.x, cases[i].x) << i;
        EXPECT_FLOAT_EQ(texts[i]->origin.y, cases[i].y) << i;
    }
    for (size_t a = 0; a + 1 < cases.size(); ++a)
        for (size_t b = a + 1; b + 1 < cases.size(); ++b) {
            const auto& p = *texts[a];
            const auto& q = *texts[b];
            const bool apart = p.origin.y + p.layout.height <= q.origin.y || q.origin.y + q.layout.height <= p.origin.y ||
                               p.origin.x + p.layout.width <= q.origin.x || q.origin.x + q.layout.width <= p.origin.x;
            EXPECT_TRUE(apart) << a << " and " << b;
        }
}

// The world is under the HUD: a label a panel would cover is not drawn at all (a faint
// veil or a text is no panel), and a passing label that gives way is left out where it
// would cover a count.
TEST(UiTextLabel3D, LabelsHideUnderPanelsAndPassingOnesGiveWayToCounts) {
    UiTestScene s;
    GameObject& panel = s.add("RivalList", s.canvas, {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {300, 200}});
    panel.addComponent<Image>().setColor({0.1f, 0.1f, 0.1f, 0.6f});
    GameObject& veil = s.add("Veil", s.canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}});
    veil.addComponent<Image>().setColor({0, 0, 0, 0.2f});
    GameObject& caption = s.add("Caption", s.canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}});
    caption.addComponent<Text>().setText("Level 1");
    struct Case {
        const char* what;
        Vec3 at;  // 10 px a unit from the screen's middle
        bool keepClear, giveWay, drawn;
    };
    const Case cases[] = {
        {"a count", {0, 0, 1}, true, false, true},
        {"a count under the panel", {-58, 30, 1}, true, false, false},
        {"a name under the panel", {-58, 30, 1}, false, false, false},
        {"a name half under the panel's edge", {-34, 18, 1}, false, false, false},
        {"a name clear of it", {-30, 0, 1}, false, false, true},
        {"a pop-up over the count", {0.5f, 0.5f, 1}, false, true, false},
        {"a pop-up beside it", {8, 0, 1}, false, true, true},
        {"a label over the count that does not give way", {0, 0.5f, 1}, false, false, true},
    };
    for (const Case& c : cases) {
        GameObject& o = s.e.createObject(c.what);
        o.setPosition(c.at);
        TextLabel3D& l = o.addComponent<TextLabel3D>();
        l.setText("<size=40>Hi</size>");
        l.setKeepClear(c.keepClear);
        l.setGiveWay(c.giveWay);
    }
    FakeProjector projector;
    RecordingPainter painter;
    drawUi(s.e, painter, &projector);
    for (const Case& c : cases) {
        Vec2 p;
        projector.worldToScreen(c.at, p);
        bool found = false;
        for (const auto* t : painter.of(Kind::Text))
            if (t->layout.runs.size() == 1 && t->layout.runs[0].text == "Hi" &&
                std::abs(t->origin.x + t->layout.width / 2 - p.x) < 0.5f &&
                std::abs(t->origin.y + t->layout.height / 2 - p.y) < 0.5f)
                found = true;
        EXPECT_EQ(found, c.drawn) << c.what;
    }
}

// Two leaders meeting from any side: their counts never overlap, each stays on its own
// leader's side of the other, and neither leaves its leader by more than a label's size.
TEST(UiTextLabel3D, TwoLeadersInAFightKeepTheirCountsApartAndBesideThem) {
    const Vec2 offsets[] = {{0.5f, 0}, {-0.5f, 0}, {2, 0.5f}, {-3, -1}, {0.3f, 3}, {0.1f, -2.5f}, {3.5f, 4}, {0, 0.1f}};
    for (Vec2 d : offsets) {
        UiTestScene s;
        FakeProjector projector;
        TextLabel3D* labels[2];
        const Vec3 at[2] = {{0, 0, 1}, {d.x, d.y, 1}};
        for (int i = 0; i < 2; ++i) {
            GameObject& o = s.e.createObject("Leader" + std::to_string(i));
            o.setPosition(at[i]);
            labels[i] = &o.addComponent<TextLabel3D>();
            labels[i]->setText(i == 0 ? "<size=40>12</size>" : "<size=40>7</size>");
            labels[i]->setKeepClear(true);
        }
        RecordingPainter painter;
        drawUi(s.e, painter, &projector);
        auto texts = painter.of(Kind::Text);
        ASSERT_EQ(texts.size(), 2u);
        Rect box[2];
        for (int i = 0; i < 2; ++i)
            box[i] = {texts[i]->origin.x, texts[i]->origin.y, texts[i]->layout.width, texts[i]->layout.height};
        SCOPED_TRACE(testing::Message() << "offset " << d.x << ", " << d.y);
        const bool apart = box[0].y + box[0].h <= box[1].y || box[1].y + box[1].h <= box[0].y ||
                           box[0].x + box[0].w <= box[1].x || box[1].x + box[1].w <= box[0].x;
        EXPECT_TRUE(apart);
        Vec2 anchor[2], centre[2];
        for (int i = 0; i < 2; ++i) {
            projector.worldToScreen(at[i], anchor[i]);
            centre[i] = {box[i].x + box[i].w / 2, box[i].y + box[i].h / 2};
            EXPECT_LE(std::abs(centre[i].x - anchor[i].x), std::max(box[0].w, box[1].w) + 2) << i;
            EXPECT_LE(std::abs(centre[i].y - anchor[i].y), std::max(box[0].h, box[1].h) + 2) << i;
        }
        // The second leader's count lies off the first's on the side the second leader does.
        const float ax = anchor[1].x - anchor[0].x, ay = anchor[1].y - anchor[0].y;
        if (std::abs(ax) > 0.5f) {
            EXPECT_GT((centre[1].x - centre[0].x) * ax, -1e-3f);
        }
        if (std::abs(ay) > 0.5f && std::abs(ay) > std::abs(ax)) {
            EXPECT_GT((centre[1].y - centre[0].y) * ay, 0);
        }
    }
}

// The register reorders as labels leave; which of two labels gets lifted must not, or
// they would trade places from one frame to the next.
TEST(UiTextLabel3D, TheEarlierMadeOfTwoKeepsItsPlaceWhenOthersLeave) {
    UiTestScene s;
    FakeProjector projector;
    GameObject& pop = s.e.createObject("Pop");  // first in the register, then gone
    pop.addComponent<TextLabel3D>().setText("+1");
    TextLabel3D* labels[2];
    for (int i = 0; i < 2; ++i) {
        GameObject& o = s.e.createObject("Leader" + std::to_string(i));
        o.setPosition({0, 0, 1});
        labels[i] = &o.addComponent<TextLabel3D>();
        labels[i]->setText("<size=40>Hi</size>");
        labels[i]->setKeepClear(true);
    }
    s.e.remove(pop);
    s.e.tick(1.0f / 60);  // the last label takes the leaver's place in the register
    RecordingPainter painter;
    drawUi(s.e, painter, &projector);
    std::vector<float> tops;
    for (const auto* t : painter.of(Kind::Text)) tops.push_back(t->origin.y);
    ASSERT_EQ(tops.size(), 2u);
    // Drawn in the register's order, second-made first: it is the lifted one.
    EXPECT_FLOAT_EQ(tops[0], 336 - 48 - 2);
    EXPECT_FLOAT_EQ(tops[1], 336);
}

namespace {
class TestHud : public Component {
public:
    int restarts = 0;
    static void describe(Fields& f) { f.handler("btnRestart", &TestHud::btnRestart); }
    void btnRestart() { ++restarts; }
};
const bool hudRegistered = (ComponentType::registerAs<TestHud>("TestHud"), true);
}  // namespace

TEST(UiScene, ACanvasWithTextsAnImageAndAButtonLoadsFromASceneFile) {
    ASSERT_TRUE(hudRegistered);
    registerUiComponents();
    TempAssets assets;
    assets.scene("hud", R"({"objects": [
      {"name": "Game", "components": [{"type": "TestHud"}]},
      {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [640, 360], "matchWidthOrHeight": 1}],
       "children": [
        {"name": "LevelText", "components": [
          {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 40]},
          {"type": "Text", "text": "Level  <color=#FFCC00>3</color>", "fontSize": 20, "alignment": "Center"}]},
        {"name": "Health", "components": [
          {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "anchoredPosition": [10, 10], "sizeDelta": [100, 10]},
          {"type": "Image", "sprite": "hp_bar", "color": "#FF000080", "fillMethod": "Horizontal", "fillAmount": 0.5}]},
        {"name": "Restart", "components": [
          {"type": "UiRect", "sizeDelta": [80, 30]},
          {"type": "Image", "sprite": "button"},
          {"type": "Button", "target": "/Game", "handler": "TestHud.btnRestart"}],
         "children": [{"name": "Label", "components": [
          {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Text", "text": "Restart"}]}]}
      ]}]})");
    Engine e(assets.root());
    std::string err;
    ASSERT_TRUE(e.scenes().loadSceneNow("hud", err)) << err;
    e.tick(1.0f / 60);

    RecordingPainter painter;  // 720 px high on a 360 high reference, matched on height: scale 2
    drawUi(e, painter);
    EXPECT_EQ(painter.allText(), "Level  3Restart");
    const auto* bar = painter.imageOf("hp_bar");
    ASSERT_NE(bar, nullptr);
    expectRect(bar->rect, {20, 680, 100, 20});
    EXPECT_EQ(bar->color, Color::rgba8(255, 0, 0, 128));
    ASSERT_NE(painter.imageOf("button"), nullptr);
    expectRect(painter.imageOf("button")->rect, {560, 330, 160, 60});

    Input& in = e.input();
    in.pointer = {{640, 360}, true, true, false};
    EXPECT_TRUE(routePointer(e, in, painter.screenSize()));
    e.tick(1.0f / 60);
    in.pointer = {{640, 360}, false, false, true};
    routePointer(e, in, painter.screenSize());
    EXPECT_EQ(e.find("Game")->getComponent<TestHud>()->restarts, 1);
}

TEST(UiScene, BadWidgetFieldsFailTheLoadNamingTheField) {
    registerUiComponents();
    struct Case {
        const char* component;
        const char* fragment;
    };
    for (Case c : {Case{R"({"type": "UiRect", "anchorMin": [1]})", "'anchorMin' of UiRect: expected [x, y]"},
                   Case{R"({"type": "Text", "alignment": "Middle"})", "'alignment' of Text: expected one of: Left Center Right"},
                   Case{R"({"type": "Image", "fillMethod": "Diagonal"})", "'fillMethod' of Image"},
                   Case{R"({"type": "Button", "target": "/Nowhere"})", "field 'Button.target': no object at '/Nowhere'"}}) {
        TempAssets assets;
        assets.scene("bad", std::string(R"({"objects": [{"name": "Canvas", "components": [)") + c.component + "]}]}");
        Engine e(assets.root());
        std::string err;
        EXPECT_FALSE(e.scenes().loadSceneNow("bad", err));
        EXPECT_NE(err.find(c.fragment), std::string::npos) << err;
        EXPECT_NE(err.find("bad.json:"), std::string::npos) << err;
    }
}
