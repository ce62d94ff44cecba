#pragma once

#include "engine/core/ScreenInfo.h"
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
    // The rect and everything under it drawn this much larger about the pivot: a card
    // laid out once fits a narrower screen whole.
    float scale = 1;
};

// A negative size is kept as is, as authored; the drawing pass skips such rects.
// `units` is how many parent units one of the transform's own is (the scales above it).
Rect resolveRect(const RectTransform& t, Rect parent, float units = 1);

// Scales a canvas laid out for referenceResolution to any screen. matchWidthOrHeight 0 follows
// the width ratio, 1 the height ratio; values between blend the two in log space so that
// doubling one side and halving the other cancel out at 0.5.
// Expand instead picks the larger canvas that holds the whole reference resolution, so a
// layout made for it is never cut off on any screen shape.
enum class ScreenMatch { MatchWidthOrHeight, Expand };

struct CanvasScaler {
    Vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;
    ScreenMatch match = ScreenMatch::MatchWidthOrHeight;

    // Pixels per canvas unit; 1 for a degenerate (e.g. minimised, 0x0) screen or reference.
    float scaleFactor(Vec2 screenSize) const;
    // The root canvas rect, in canvas units, that covers the whole screen.
    Rect canvasRect(Vec2 screenSize) const;
};

// Where a canvas lays out on a screen: the scale and orientation come from the safe area,
// which its children are placed in; the canvas's own widgets cover the whole screen.
struct CanvasFrame {
    Rect full;  // canvas units, y up: the whole screen
    Rect safe;  // the safe area, in the same units
    float scale = 1;
    bool portrait = false;  // the safe area is taller than wide
};

// `portraitReference` (0 by 0: the same) is the layout size of an upright screen.
CanvasFrame canvasFrame(const CanvasScaler& landscape, Vec2 portraitReference, Vec2 screenSize, Insets safe);

// Canvas rect to pixels with the origin at the top-left of the screen, y down.
Rect toScreenTopLeft(Rect canvasRect, float scaleFactor, Vec2 screenSize);

}  // namespace engine::ui
