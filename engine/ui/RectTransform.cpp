#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

Rect resolveRect(const RectTransform& t, Rect parent, float units) {
    float minX = parent.x + t.anchorMin.x * parent.w, maxX = parent.x + t.anchorMax.x * parent.w;
    float minY = parent.y + t.anchorMin.y * parent.h, maxY = parent.y + t.anchorMax.y * parent.h;
    float w = maxX - minX + t.sizeDelta.x * units;
    float h = maxY - minY + t.sizeDelta.y * units;
    float pivotX = minX + (maxX - minX) * t.pivot.x + t.anchoredPosition.x * units;
    float pivotY = minY + (maxY - minY) * t.pivot.y + t.anchoredPosition.y * units;
    if (t.scale != 1) {
        w *= t.scale;
        h *= t.scale;
    }
    return {pivotX - t.pivot.x * w, pivotY - t.pivot.y * h, w, h};
}

float CanvasScaler::scaleFactor(Vec2 screenSize) const {
    if (!(screenSize.x > 0 && screenSize.y > 0 && referenceResolution.x > 0 &&
          referenceResolution.y > 0))
        return 1.0f;
    if (match == ScreenMatch::Expand)
        return std::min(screenSize.x / referenceResolution.x, screenSize.y / referenceResolution.y);
    float logW = std::log2(screenSize.x / referenceResolution.x);
    float logH = std::log2(screenSize.y / referenceResolution.y);
    return std::exp2(logW + (logH - logW) * matchWidthOrHeight);
}

Rect CanvasScaler::canvasRect(Vec2 screenSize) const {
    float s = scaleFactor(screenSize);
    return {0, 0, screenSize.x / s, screenSize.y / s};
}

CanvasFrame canvasFrame(const CanvasScaler& landscape, Vec2 portraitReference, Vec2 screen, Insets safe) {
    // Insets that leave no room are ignored rather than laying out on nothing.
    const float l = std::max(0.0f, safe.left), r = std::max(0.0f, safe.right);
    const float t = std::max(0.0f, safe.top), b = std::max(0.0f, safe.bottom);
    Vec2 room{screen.x - l - r, screen.y - t - b};
    if (!(room.x >= 1 && room.y >= 1)) room = screen, safe = {};
    else safe = {l, t, r, b};
    CanvasFrame f;
    f.portrait = room.y > room.x;
    CanvasScaler s = landscape;
    if (f.portrait && portraitReference.x > 0 && portraitReference.y > 0) s.referenceResolution = portraitReference;
    f.scale = s.scaleFactor(room);
    f.full = {0, 0, screen.x / f.scale, screen.y / f.scale};
    f.safe = {safe.left / f.scale, safe.bottom / f.scale, room.x / f.scale, room.y / f.scale};
    return f;
}

Rect toScreenTopLeft(Rect r, float scaleFactor, Vec2 screenSize) {
    // With y up, the top edge is y + h, so that edge is what gets flipped.
    return {r.x * scaleFactor, screenSize.y - (r.y + r.h) * scaleFactor, r.w * scaleFactor,
            r.h * scaleFactor};
}

}  // namespace engine::ui
