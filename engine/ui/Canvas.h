#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Engine.h"
#include "engine/ui/Registered.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPainter.h"

namespace engine::ui {

// Anchors, pivot, position, size and scale of a rect in its parent's (see RectTransform).
// Read live: the tree is laid out again every drawn frame and every pointer test.
struct RectPlace {
    // 0-1 fractions of the parent's rect (the pivot of this one's; it may lie outside).
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};  // canvas units (reference-resolution pixels)
    Vec2 sizeDelta{100, 100};  // canvas units added to the anchors' span
    float scale = 1;  // factor, on this rect and all below it

    RectTransform rectTransform() const { return {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, scale}; }
    void setRectTransform(const RectTransform& t);
    template <typename C>
    static void describeFields(Fields& f) {
        f.template field<C, Vec2>("anchorMin", &C::anchorMin, {0, 1});
        f.template field<C, Vec2>("anchorMax", &C::anchorMax, {0, 1});
        f.template field<C, Vec2>("pivot", &C::pivot, {-10, 10});
        f.template field<C, Vec2>("anchoredPosition", &C::anchoredPosition, {-1e5, 1e5});
        f.template field<C, Vec2>("sizeDelta", &C::sizeDelta, {-1e5, 1e5});
        f.template field<C, float>("scale", &C::scale, {0.05, 20});
    }
};

// Places its object in the parent's rect (the parent UiRect, or the canvas).
// An object under a canvas without one fills its parent's rect.
class UiRect : public Component, public RectPlace {
public:
    // Each edge that lies on the safe area's edge reaches on to the screen's: a shade
    // behind a panel covers the notch too, while what it holds keeps clear of it.
    bool bleed = false;  // read live, at each layout

    static void describe(Fields& f);
};

// The object's place on an upright screen (its canvas's safe area taller than wide),
// in place of its UiRect's: the same fields, all of them its own.
class PortraitRect : public Component, public RectPlace {
public:
    static void describe(Fields& f) { describeFields<PortraitRect>(f); }
};

// Its object's children are drawn, and take the pointer, only inside its rect.
class Mask : public Component {};

// The root of a UI tree, covering the screen and scaled from its reference
// resolution. Canvases draw in ascending sortOrder; a canvas inside another
// canvas's tree is drawn as a tree of its own, by its own order.
class Canvas : public Component, public Registered<Canvas> {
public:
    // All read live, every drawn frame and pointer test.
    Vec2 referenceResolution{1280, 720};  // pixels the layout is written for
    float matchWidthOrHeight = 0.5f;  // 0-1: 0 scales by the width, 1 by the height
    ScreenMatch screenMatch = ScreenMatch::MatchWidthOrHeight;
    // The layout size on an upright screen, in pixels, where PortraitRects take over; 0 by 0: the same.
    Vec2 portraitReferenceResolution{0, 0};
    int sortOrder = 0;

    static void describe(Fields& f);
    CanvasScaler scaler() const { return {referenceResolution, matchWidthOrHeight, screenMatch}; }
    CanvasFrame frame(Vec2 screenSize, Insets safe) const {
        return canvasFrame(scaler(), portraitReferenceResolution, screenSize, safe);
    }
};

// An object's place while a tree is walked: its rect in its canvas's units and how
// many of those one of its own units is (the scales of the rects above it).
struct UiSpace {
    Rect rect;
    float units = 1;
};

// The space a canvas's children lay out in (its safe area).
inline UiSpace rootSpace(const CanvasFrame& f) { return {f.safe, 1}; }
// The space of `o` under `parent`, through its PortraitRect on an upright canvas, its
// UiRect otherwise; an object with neither fills its parent.
UiSpace childSpace(const GameObject& o, const UiSpace& parent, const CanvasFrame& f);

// A component the UI pass draws (and, when it takes the pointer, hit-tests) in
// its object's rect. Components of an object draw in the order they were added.
class UiWidget : public Component {
public:
    // screen: the rect in pixels, top-left origin; scale: pixels per canvas unit.
    virtual void draw(UiPainter& painter, Rect screen, float scale) = 0;
    // Whether a press inside the rect belongs to the UI rather than the joystick.
    virtual bool takesPointer() const { return false; }
    // Whether it is a panel the world's labels go under (not a text, not a faint veil).
    virtual bool coversWorld() const { return false; }
};

// The object's rect in screen pixels (origin top left), resolved through its
// UiRects up to the nearest Canvas; with no canvas above, the screen is the canvas.
Rect screenRect(const GameObject& object, Vec2 screenSize);

// Pixels per canvas unit for the object's canvas (1 with none), its rects' scales included.
float canvasScale(const GameObject& object, Vec2 screenSize);

inline bool contains(Rect r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

}  // namespace engine::ui

namespace engine {
template <>
struct EnumNames<ui::ScreenMatch> {
    static constexpr const char* names[] = {"MatchWidthOrHeight", "Expand"};
};
}  // namespace engine
