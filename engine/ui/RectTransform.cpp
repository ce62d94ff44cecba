/*
 * Resolves anchored rects in y-up canvas units and converts them to y-down pixels.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine::ui {

Rect resolveRect(const RectTransform& t, Rect parent) {
    float minX = parent.x + t.anchorMin.x * parent.w, maxX = parent.x + t.anchorMax.x * parent.w;
    float minY = parent.y + t.anchorMin.y * parent.h, maxY = parent.y + t.anchorMax.y * parent.h;
    float w = maxX - minX + t.sizeDelta.x;
    float h = maxY - minY + t.sizeDelta.y;
    // The pivot point is fixed first and the size spreads around it: a 1280-wide parent with
    // default values gives pivot 640, width 100 and x 590.
    float pivotX = minX + (maxX - minX) * t.pivot.x + t.anchoredPosition.x;
    float pivotY = minY + (maxY - minY) * t.pivot.y + t.anchoredPosition.y;
    return {pivotX - t.pivot.x * w, pivotY - t.pivot.y * h, w, h};
}

float CanvasScaler::scaleFactor(Vec2 screenSize) const {
    if (!(screenSize.x > 0 && screenSize.y > 0 && referenceResolution.x > 0 &&
          referenceResolution.y > 0))
        return 1.0f;
    float logW = std::log2(screenSize.x / referenceResolution.x);
    float logH = std::log2(screenSize.y / referenceResolution.y);
    // At match 0.5, a 2560x720 screen against 1280x720 has logs 1 and 0, so the scale is 2^0.5,
    // about 1.41.
    return std::exp2(logW + (logH - logW) * matchWidthOrHeight);
}

Rect CanvasScaler::canvasRect(Vec2 screenSize) const {
    float s = scaleFactor(screenSize);
    return {0, 0, screenSize.x / s, screenSize.y / s};
}

Rect toScreenTopLeft(Rect r, float scaleFactor, Vec2 screenSize) {
    // With y up, the top edge is y + h, so that edge is what gets flipped.
    return {r.x * scaleFactor, screenSize.y - (r.y + r.h) * scaleFactor, r.w * scaleFactor,
            r.h * scaleFactor};
}

}  // namespace engine::ui
