#include "engine/ui/UiPass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/StoreNotice.h"
#include "engine/ui/TouchAreas.h"
#include "engine/ui/VirtualJoystick.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

namespace {

// Reused every frame so the pass allocates only when canvases are added.
std::vector<Canvas*>& sortedCanvases(const Engine& engine) {
    static std::vector<Canvas*> list;
    list.clear();
    for (size_t i = 0; i < Canvas::registeredCount(); ++i) {
        Canvas& c = Canvas::registeredAt(i);
        if (&c.gameObject().engine() == &engine && c.isActiveAndEnabled()) list.push_back(&c);
    }
    std::sort(list.begin(), list.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return a->gameObject().creationIndex() < b->gameObject().creationIndex();
    });
    return list;
}

struct Frame {
    Vec2 screen;
    CanvasFrame canvas;
};

Frame frameOf(const Canvas& c, Vec2 screen) {
    return {screen, c.frame(screen, c.gameObject().engine().service<ScreenInfo>().safeArea)};
}

bool masks(const GameObject& o) {
    const Mask* m = o.getComponent<Mask>();
    return m && m->enabled();
}

// The canvas object itself covers the screen with its own widgets; its children
// lay out in the safe area.
void drawTree(GameObject& o, const UiSpace& space, const Frame& f, UiPainter& painter) {
    Rect screen = toScreenTopLeft(space.rect, f.canvas.scale, f.screen);
    for (const auto& c : o.components())
        if (auto* w = dynamic_cast<UiWidget*>(c.get()); w && w->enabled()) w->draw(painter, screen, f.canvas.scale * space.units);
    const bool masked = masks(o);
    if (masked) painter.pushClip(screen);
    const UiSpace from = o.getComponent<Canvas>() ? rootSpace(f.canvas) : space;
    for (GameObject* child : o.children())
        if (child->activeSelf() && !child->getComponent<Canvas>()) drawTree(*child, childSpace(*child, from, f.canvas), f, painter);
    if (masked) painter.popClip();
}

// Mirrors drawTree's order backwards, so what was drawn last is hit first.
UiWidget* hitTree(GameObject& o, const UiSpace& space, const Frame& f, Vec2 point) {
    const bool inside = contains(toScreenTopLeft(space.rect, f.canvas.scale, f.screen), point);
    const auto& kids = o.children();
    const UiSpace from = o.getComponent<Canvas>() ? rootSpace(f.canvas) : space;
    if (inside || !masks(o))
        for (size_t i = kids.size(); i-- > 0;)
            if (kids[i]->activeSelf() && !kids[i]->getComponent<Canvas>())
                if (UiWidget* w = hitTree(*kids[i], childSpace(*kids[i], from, f.canvas), f, point)) return w;
    if (!inside) return nullptr;
    const auto& comps = o.components();
    for (size_t i = comps.size(); i-- > 0;)
        if (auto* w = dynamic_cast<UiWidget*>(comps[i].get()); w && w->enabled() && w->takesPointer()) return w;
    return nullptr;
}

struct PointerState {
    const Engine* engine = nullptr;
    bool captured = false;
    Ref<Button> pressed;
    Rect pressedTouch;  // where the pressed button takes the pointer, as it was at the press
};

PointerState& pointerState(const Engine& engine) {
    static PointerState s;
    if (s.engine != &engine) s = PointerState{&engine};
    return s;
}

void tellJoysticks(const Engine& engine, bool taken, Vec2 screenSize) {
    for (size_t i = 0; i < VirtualJoystick::registeredCount(); ++i) {
        VirtualJoystick& j = VirtualJoystick::registeredAt(i);
        if (&j.gameObject().engine() == &engine) j.notePointer(taken, screenSize);
    }
}

// Whether a covers b, or comes closer than `across` beside it: two counts side by side
// with no room between them read as one number ("4" and "5" as "45").
bool crowds(const Rect& a, const Rect& b, float across) {
    return a.x < b.x + b.w + across && b.x < a.x + a.w + across && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Labels that keep clear are placed in their objects' creation order, which holds from
// frame to frame (the register's order changes as labels leave, and two labels would
// trade places). One that would cover a label already placed steps off it on the side
// its own point lies, seen from the other's point: beside it when the two points are
// further apart across than up and down (two leaders in a fight keep their counts on
// their own sides), above or below it otherwise, above when the points coincide. After
// a few rounds a label still covering one goes up above it, again until it covers none:
// each lift moves it strictly higher, so the search ends. All labels are drawn in the
// register's order.
void drawWorldLabels(Engine& engine, UiPainter& painter, const WorldProjector& projector) {
    struct Clear {
        TextLabel3D* label;
        Rect box;
        Vec2 anchor;  // the projected point the label belongs to
        size_t drawOrder;
    };
    static std::vector<Clear> clear;  // kept between frames: no allocation once grown
    clear.clear();
    auto shown = [&](TextLabel3D& l) { return &l.gameObject().engine() == &engine && l.isActiveAndEnabled(); };
    for (size_t i = 0; i < TextLabel3D::registeredCount(); ++i) {
        TextLabel3D& l = TextLabel3D::registeredAt(i);
        if (Rect box; shown(l) && l.keepsClear() && l.place(painter, projector, box))
            clear.push_back({&l, box, {box.x + box.w * 0.5f, box.y + box.h * 0.5f}, i});
    }
    auto created = [](const Clear& c) { return c.label->gameObject().creationIndex(); };
    std::sort(clear.begin(), clear.end(), [&](const Clear& a, const Clear& b) {
        return created(a) != created(b) ? created(a) < created(b) : a.drawOrder < b.drawOrder;
    });
    const float gap = 2 * std::max(painter.screenSize().y, 1.0f) / TextLabel3D::kReferenceHeight;
    constexpr int kSideRounds = 4;  // then lifts only
    for (size_t k = 0; k < clear.size(); ++k) {
        Rect& box = clear[k].box;
        const Vec2 at = clear[k].anchor;
        const float apart = std::max(gap, box.h * 0.3f);  // about a space of the label's own size
        for (int round = 0, moved = 1; moved; ++round) {
            moved = 0;
            for (size_t j = 0; j < k; ++j) {
                const Rect& other = clear[j].box;
                if (!crowds(box, other, apart)) continue;
                moved = 1;
                const float dx = at.x - clear[j].anchor.x, dy = at.y - clear[j].anchor.y;
                const bool across = std::abs(dx) / std::max(box.w, 1.0f) >= std::abs(dy) / std::max(box.h, 1.0f);
                if (round < kSideRounds && across && std::abs(dx) > 0.5f)
                    box.x = dx > 0 ? other.x + other.w + apart : other.x - box.w - apart;
                else if (round < kSideRounds && dy > 0.5f)
                    box.y = other.y + other.h + gap;
                else
                    box.y = other.y - box.h - gap;
            }
        }
    }
    std::sort(clear.begin(), clear.end(), [](const Clear& a, const Clear& b) { return a.drawOrder < b.drawOrder; });
    size_t next = 0;
    for (size_t i = 0; i < TextLabel3D::registeredCount(); ++i) {
        TextLabel3D& l = TextLabel3D::registeredAt(i);
        if (!shown(l)) continue;
        if (!l.keepsClear()) {
            l.draw(painter, projector);
        } else if (next < clear.size() && clear[next].drawOrder == i) {
            l.drawAt(painter, {clear[next].box.x, clear[next].box.y});
            ++next;
        }
    }
}

}  // namespace

void drawUi(Engine& engine, UiPainter& painter, const WorldProjector* projector) {
    if (projector) drawWorldLabels(engine, painter, *projector);
    Vec2 screen = painter.screenSize();
    for (Canvas* c : sortedCanvases(engine)) {
        const Frame f = frameOf(*c, screen);
        drawTree(c->gameObject(), {f.canvas.full, 1}, f, painter);
    }
    for (size_t i = 0; i < VirtualJoystick::registeredCount(); ++i) {
        VirtualJoystick& j = VirtualJoystick::registeredAt(i);
        if (&j.gameObject().engine() == &engine && j.isActiveAndEnabled()) j.draw(painter);
    }
    drawStoreNotice(engine, painter);
}

UiWidget* widgetAt(Engine& engine, Vec2 point, Vec2 screen) {
    auto& canvases = sortedCanvases(engine);
    for (size_t i = canvases.size(); i-- > 0;) {
        const Frame f = frameOf(*canvases[i], screen);
        if (UiWidget* w = hitTree(canvases[i]->gameObject(), {f.canvas.full, 1}, f, point)) return w;
    }
    return nullptr;
}

bool routePointer(Engine& engine, const Input& input, Vec2 screenSize) {
    PointerState& s = pointerState(engine);
    const Input::Pointer& p = input.pointer;
    if (p.pressedThisFrame) {
        if (Button* old = s.pressed.get()) old->setPressed(false);
        s.pressed.reset();
        Rect touch;
        UiWidget* hit = buttonTouchedAt(engine, p.position, screenSize, &touch);
        if (!hit) {
            hit = widgetAt(engine, p.position, screenSize);
            if (hit) touch = screenRect(hit->gameObject(), screenSize);
        }
        s.captured = hit != nullptr;
        if (auto* b = dynamic_cast<Button*>(hit); b && b->interactable()) {
            s.pressed = Ref<Button>(b);
            s.pressedTouch = touch;
        }
    } else if (!p.held && !p.releasedThisFrame) {
        // A release we never saw (focus lost): start clean.
        if (Button* old = s.pressed.get()) old->setPressed(false);
        s.pressed.reset();
        s.captured = false;
    }
    Button* b = s.pressed.get();
    if (b && !(b->interactable() && b->isActiveAndEnabled())) {
        b->setPressed(false);
        s.pressed.reset();
        b = nullptr;
    }
    bool over = b && contains(s.pressedTouch, p.position);
    if (b) b->setPressed(over && !p.releasedThisFrame);
    bool taken = s.captured;
    if (p.releasedThisFrame) {
        s.captured = false;
        s.pressed.reset();
        if (over) b->click();
    }
    tellJoysticks(engine, taken, screenSize);
    return taken;
}

}  // namespace engine::ui
