#pragma once

#include "engine/math/Vec3.h"

namespace engine::ui {

// Canvas units, origin bottom-left, y up, unless a function says otherwise.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const Rect&) const = default;
};

// Anchors and pivot are fractions of the parent rect; anchoredPosition places the pivot
// relative to the point between the anchors that the pivot selects; sizeDelta is what the
// size adds to the anchors' span (the whole size when both anchors coincide).
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};
};

// A negative size is kept as is, as authored; the drawing pass skips such rects.
Rect resolveRect(const RectTransform& t, Rect parent);

// Scales a canvas laid out for referenceResolution to any screen. matchWidthOrHeight 0 follows
// the width ratio, 1 the height ratio; values between blend the two in log space so that
// doubling one side and halving the other cancel out at 0.5.
struct CanvasScaler {
    Vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;

    // Pixels per canvas unit; 1 for a degenerate (e.g. minimised, 0x0) screen or reference.
    float scaleFactor(Vec2 screenSize) const;
    // The root canvas rect, in canvas units, that covers the whole screen.
    Rect canvasRect(Vec2 screenSize) const;
};

// Canvas rect to pixels with the origin at the top-left of the screen, y down.
Rect toScreenTopLeft(Rect canvasRect, float scaleFactor, Vec2 screenSize);

}  // namespace engine::ui
