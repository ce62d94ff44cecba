#include "engine/ui/TouchAreas.h"

#include <algorithm>

#include "engine/core/ScreenInfo.h"
#include "engine/ui/UiPass.h"

namespace engine::ui {

bool reachableAt(Engine& engine, const Button& b, Vec2 point, Vec2 screen) {
    UiWidget* hit = widgetAt(engine, point, screen);
    for (const GameObject* o = hit ? &hit->gameObject() : nullptr; o; o = o->parent())
        if (o == &b.gameObject()) return true;
    return false;
}

namespace {

// Grows [from, from + size) about its middle to `least`, then slides it inside [0, limit).
void widen(float& from, float& size, float least, float limit) {
    const float grownFrom = from, grownSize = size;
    if (size < least) {
        from -= (least - size) / 2;
        size = least;
    }
    // Only while it still holds what it grew from: a button off the screen keeps its area.
    if (size > limit) return;
    const float moved = std::clamp(from, 0.0f, limit - size);
    if (moved <= grownFrom && moved + size >= grownFrom + grownSize) from = moved;
}

// Cuts two touch areas back to the middle of the gap between their rects, on the axis
// the rects stand furthest apart; rects that overlap themselves are left as they are.
void separate(TouchArea& a, TouchArea& b) {
    const Rect &ra = a.rect, &rb = b.rect;
    const float gapX = std::max(rb.x - (ra.x + ra.w), ra.x - (rb.x + rb.w));
    const float gapY = std::max(rb.y - (ra.y + ra.h), ra.y - (rb.y + rb.h));
    if (gapX < 0 && gapY < 0) return;
    auto cut = [](Rect& low, const Rect& lowRect, Rect& high, const Rect& highRect, bool alongX) {
        const float lowEnd = alongX ? lowRect.x + lowRect.w : lowRect.y + lowRect.h;
        const float mid = (lowEnd + (alongX ? highRect.x : highRect.y)) / 2;
        float& lowFrom = alongX ? low.x : low.y;
        float& lowSize = alongX ? low.w : low.h;
        float& highFrom = alongX ? high.x : high.y;
        float& highSize = alongX ? high.w : high.h;
        if (lowFrom + lowSize > mid) lowSize = std::max(0.0f, mid - lowFrom);
        if (highFrom < mid) {
            highSize = std::max(0.0f, highFrom + highSize - mid);
            highFrom = mid;
        }
    };
    const bool alongX = gapX >= gapY;
    const bool aLow = alongX ? ra.x < rb.x : ra.y < rb.y;
    if (aLow) cut(a.touch, ra, b.touch, rb, alongX);
    else cut(b.touch, rb, a.touch, ra, alongX);
}

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

const std::vector<TouchArea>& touchAreas(Engine& engine, Vec2 screen) {
    static std::vector<TouchArea> list;
    list.clear();
    const float least = kMinTouchCssPx * std::max(engine.service<ScreenInfo>().pixelRatio, 0.1f);
    for (size_t i = 0; i < Button::registeredCount(); ++i) {
        Button& b = Button::registeredAt(i);
        if (&b.gameObject().engine() != &engine || !b.isActiveAndEnabled() || !b.interactable()) continue;
        const Rect r = screenRect(b.gameObject(), screen);
        if (!(r.w > 0 && r.h > 0)) continue;
        if (!reachableAt(engine, b, {r.x + r.w / 2, r.y + r.h / 2}, screen)) continue;
        TouchArea t{&b, r, r};
        widen(t.touch.x, t.touch.w, least, screen.x);
        widen(t.touch.y, t.touch.h, least, screen.y);
        list.push_back(t);
    }
    std::sort(list.begin(), list.end(), [](const TouchArea& a, const TouchArea& b) {
        return a.button->gameObject().creationIndex() < b.button->gameObject().creationIndex();
    });
    // Only cuts: one pass leaves no two overlapping. The few buttons on a screen make
    // the pairs cheap, and this runs on a press or a report, not every frame.
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (overlap(list[i].touch, list[j].touch)) separate(list[i], list[j]);
    return list;
}

Button* buttonTouchedAt(Engine& engine, Vec2 point, Vec2 screen, Rect* touch) {
    for (const TouchArea& t : touchAreas(engine, screen))
        if (contains(t.touch, point)) {
            if (touch) *touch = t.touch;
            return t.button;
        }
    return nullptr;
}

}  // namespace engine::ui
