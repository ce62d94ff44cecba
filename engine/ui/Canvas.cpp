#include "engine/ui/Canvas.h"

#include <cmath>

namespace engine::ui {

void UiRect::describe(Fields& f) {
    describeFields<UiRect>(f);
    f.field("bleed", &UiRect::bleed);
}

void RectPlace::setRectTransform(const RectTransform& t) {
    anchorMin = t.anchorMin;
    anchorMax = t.anchorMax;
    pivot = t.pivot;
    anchoredPosition = t.anchoredPosition;
    sizeDelta = t.sizeDelta;
    scale = t.scale;
}

void Canvas::describe(Fields& f) {
    f.field("referenceResolution", &Canvas::referenceResolution, {1, 16384});
    f.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, {0, 1});
    f.field("screenMatch", &Canvas::screenMatch);
    f.field("portraitReferenceResolution", &Canvas::portraitReferenceResolution, {0, 16384});
    f.field("sortOrder", &Canvas::sortOrder, {-32768, 32767});
}

UiSpace childSpace(const GameObject& o, const UiSpace& parent, const CanvasFrame& f) {
    const RectPlace* r = nullptr;
    if (f.portrait)
        if (const PortraitRect* p = o.getComponent<PortraitRect>(); p && p->enabled()) r = p;
    const UiRect* own = o.getComponent<UiRect>();
    if (!r) r = own;
    if (!r) return parent;
    UiSpace s{resolveRect(r->rectTransform(), parent.rect, parent.units), parent.units * r->scale};
    if (own && own->bleed) {
        constexpr float kNear = 0.01f;
        Rect& b = s.rect;
        const float right = b.x + b.w, top = b.y + b.h;
        const float safeRight = f.safe.x + f.safe.w, safeTop = f.safe.y + f.safe.h;
        const float newRight = std::abs(right - safeRight) < kNear ? f.full.x + f.full.w : right;
        const float newTop = std::abs(top - safeTop) < kNear ? f.full.y + f.full.h : top;
        if (std::abs(b.x - f.safe.x) < kNear) b.x = f.full.x;
        if (std::abs(b.y - f.safe.y) < kNear) b.y = f.full.y;
        b.w = newRight - b.x;
        b.h = newTop - b.y;
    }
    return s;
}

namespace {

struct CanvasSpace {
    UiSpace space;  // canvas units, y up
    CanvasFrame frame;
};

CanvasSpace resolve(const GameObject& o, Vec2 screen, Insets safe) {
    if (const Canvas* c = o.getComponent<Canvas>()) {
        CanvasFrame f = c->frame(screen, safe);
        return {{f.full, 1}, f};  // the canvas's own widgets cover the screen
    }
    if (!o.parent()) {
        CanvasFrame f{{0, 0, screen.x, screen.y}, {0, 0, screen.x, screen.y}, 1, false};
        return {childSpace(o, {f.full, 1}, f), f};
    }
    CanvasSpace up = resolve(*o.parent(), screen, safe);
    const UiSpace from = o.parent()->getComponent<Canvas>() ? rootSpace(up.frame) : up.space;
    return {childSpace(o, from, up.frame), up.frame};
}

Insets safeAreaOf(const GameObject& o) { return o.engine().service<ScreenInfo>().safeArea; }

}  // namespace

Rect screenRect(const GameObject& object, Vec2 screenSize) {
    CanvasSpace s = resolve(object, screenSize, safeAreaOf(object));
    return toScreenTopLeft(s.space.rect, s.frame.scale, screenSize);
}

float canvasScale(const GameObject& object, Vec2 screenSize) {
    CanvasSpace s = resolve(object, screenSize, safeAreaOf(object));
    return s.frame.scale * s.space.units;
}

}  // namespace engine::ui
