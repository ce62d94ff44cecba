#pragma once

#include "engine/core/GameObject.h"
#include "engine/ui/Registered.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPainter.h"

namespace engine::ui {

// Places its object in the parent's rect (the parent UiRect, or the canvas).
// An object under a canvas without one fills its parent's rect.
class UiRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    static void describe(Fields& f);
    RectTransform rectTransform() const { return {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta}; }
    void setRectTransform(const RectTransform& t);
};

// Its object's children are drawn, and take the pointer, only inside its rect.
class Mask : public Component {};

// The root of a UI tree, covering the screen and scaled from its reference
// resolution. Canvases draw in ascending sortOrder; a canvas inside another
// canvas's tree is drawn as a tree of its own, by its own order.
class Canvas : public Component, public Registered<Canvas> {
public:
    Vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;
    int sortOrder = 0;

    static void describe(Fields& f);
    CanvasScaler scaler() const { return {referenceResolution, matchWidthOrHeight}; }
};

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

// Pixels per canvas unit for the object's canvas (1 with none).
float canvasScale(const GameObject& object, Vec2 screenSize);

inline bool contains(Rect r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

}  // namespace engine::ui
