#include "engine/ui/Canvas.h"

namespace engine::ui {

void UiRect::describe(Fields& f) {
    f.field("anchorMin", &UiRect::anchorMin, {0, 1});
    f.field("anchorMax", &UiRect::anchorMax, {0, 1});
    f.field("pivot", &UiRect::pivot, {-10, 10});
    f.field("anchoredPosition", &UiRect::anchoredPosition, {-1e5, 1e5});
    f.field("sizeDelta", &UiRect::sizeDelta, {-1e5, 1e5});
}

void UiRect::setRectTransform(const RectTransform& t) {
    anchorMin = t.anchorMin;
    anchorMax = t.anchorMax;
    pivot = t.pivot;
    anchoredPosition = t.anchoredPosition;
    sizeDelta = t.sizeDelta;
}

void Canvas::describe(Fields& f) {
    f.field("referenceResolution", &Canvas::referenceResolution, {1, 16384});
    f.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, {0, 1});
    f.field("sortOrder", &Canvas::sortOrder, {-32768, 32767});
}

namespace {

struct CanvasSpace {
    Rect rect;  // canvas units, y up
    float scale = 1;
};

CanvasSpace resolve(const GameObject& o, Vec2 screen) {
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
