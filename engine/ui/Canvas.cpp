/*
 * Computes where a UI object lies on the screen by walking up its parents to the nearest Canvas,
 * then applying each UiRect on the way back down. The walk works in canvas units with y up;
 * screenRect converts the result to pixels from the top left.
 */
#include "engine/ui/Canvas.h"

namespace engine::ui {

void UiRect::describe(Fields& f) {
    f.field("anchorMin", &UiRect::anchorMin);
    f.field("anchorMax", &UiRect::anchorMax);
    f.field("pivot", &UiRect::pivot);
    f.field("anchoredPosition", &UiRect::anchoredPosition);
    f.field("sizeDelta", &UiRect::sizeDelta);
}

void UiRect::setRectTransform(const RectTransform& t) {
    anchorMin = t.anchorMin;
    anchorMax = t.anchorMax;
    pivot = t.pivot;
    anchoredPosition = t.anchoredPosition;
    sizeDelta = t.sizeDelta;
}

void Canvas::describe(Fields& f) {
    f.field("referenceResolution", &Canvas::referenceResolution);
    f.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    f.field("sortOrder", &Canvas::sortOrder);
}

namespace {

struct CanvasSpace {
    Rect rect;  // canvas units, y up
    float scale = 1;
};

CanvasSpace resolve(const GameObject& o, Vec2 screen) {
    // Stops at the first canvas found, so a nested canvas starts again from the full screen, and a
    // UiRect on the canvas object itself has no effect here.
    if (const Canvas* c = o.getComponent<Canvas>()) {
        CanvasScaler s = c->scaler();
        return {s.canvasRect(screen), s.scaleFactor(screen)};
    }
    CanvasSpace space = o.parent() ? resolve(*o.parent(), screen) : CanvasSpace{{0, 0, screen.x, screen.y}, 1};
    if (const UiRect* r = o.getComponent<UiRect>()) space.rect = resolveRect(r->rectTransform(), space.rect);
    return space;
}

}  // namespace

Rect screenRect(const GameObject& object, Vec2 screenSize) {
    CanvasSpace s = resolve(object, screenSize);
    return toScreenTopLeft(s.rect, s.scale, screenSize);
}

float canvasScale(const GameObject& object, Vec2 screenSize) { return resolve(object, screenSize).scale; }

}  // namespace engine::ui
