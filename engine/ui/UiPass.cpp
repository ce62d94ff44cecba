#include "engine/ui/UiPass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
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
    // One list serves every caller: the returned reference holds its contents only until the next
    // call, which refills it.
    static std::vector<Canvas*> list;
    list.clear();
    for (size_t i = 0; i < Canvas::registeredCount(); ++i) {
        Canvas& c = Canvas::registeredAt(i);
        // The register spans all engines, so canvases of other engines are filtered out here.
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

// What one contact (the mouse, a finger) is doing to the UI.
struct ContactState {
    std::int64_t id = 0;
    bool captured = false;
    Ref<Button> pressed;
    Rect pressedTouch;  // where the pressed button takes the pointer, as it was at the press
    bool seen = false;  // among this frame's contacts
};

struct PointerState {
    const Engine* engine = nullptr;
    std::array<ContactState, Input::kMaxTouches + 1> contacts{};
    std::size_t count = 0;
    std::array<std::int64_t, Input::kMaxTouches + 1> taken{};
    std::size_t takenCount = 0;

    ContactState& slot(std::int64_t id) {
        for (std::size_t i = 0; i < count; ++i)
            if (contacts[i].id == id) return contacts[i];
        contacts[count] = ContactState{id};
        return contacts[count++];
    }
};

PointerState& pointerState(const Engine& engine) {
    static PointerState s;
    // There is one state for the process, so asking for another engine drops the press in
    // progress.
    if (s.engine != &engine) s = PointerState{&engine};
    return s;
}

void letGo(ContactState& c) {
    if (Button* old = c.pressed.get()) old->setPressed(false);
    c.pressed.reset();
    c.captured = false;
}

void tellJoysticks(const Engine& engine, std::span<const std::int64_t> taken, Vec2 screenSize) {
    for (size_t i = 0; i < VirtualJoystick::registeredCount(); ++i) {
        VirtualJoystick& j = VirtualJoystick::registeredAt(i);
        if (&j.gameObject().engine() == &engine) j.notePointer(taken, screenSize);
    }
}

// The screen rects of the panels drawn this frame, the world's labels to go under them.
void collectPanels(GameObject& o, const UiSpace& space, const Frame& f, std::vector<Rect>& out) {
    for (const auto& c : o.components())
        if (auto* w = dynamic_cast<UiWidget*>(c.get()); w && w->enabled() && w->coversWorld()) {
            const Rect r = toScreenTopLeft(space.rect, f.canvas.scale, f.screen);
            if (r.w > 0 && r.h > 0) out.push_back(r);
            break;
        }
    const UiSpace from = o.getComponent<Canvas>() ? rootSpace(f.canvas) : space;
    for (GameObject* child : o.children())
        if (child->activeSelf() && !child->getComponent<Canvas>())
            collectPanels(*child, childSpace(*child, from, f.canvas), f, out);
}

bool overlaps(const Rect& a, const Rect& b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

bool underAny(const Rect& box, const std::vector<Rect>& panels) {
    for (const Rect& p : panels)
        if (overlaps(box, p)) return true;
    return false;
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
void drawWorldLabels(Engine& engine, UiPainter& painter, const WorldProjector& projector,
                     const std::vector<Rect>& panels) {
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
    auto coversACount = [&](const Rect& box) {
        for (const Clear& c : clear)
            if (overlaps(box, c.box)) return true;
        return false;
    };
    size_t next = 0;
    for (size_t i = 0; i < TextLabel3D::registeredCount(); ++i) {
        TextLabel3D& l = TextLabel3D::registeredAt(i);
        if (!shown(l)) continue;
        if (!l.keepsClear()) {
            Rect box;
            if (l.place(painter, projector, box) && !underAny(box, panels) && !(l.givesWay() && coversACount(box)))
                l.drawAt(painter, {box.x, box.y});
        } else if (next < clear.size() && clear[next].drawOrder == i) {
            if (!underAny(clear[next].box, panels)) l.drawAt(painter, {clear[next].box.x, clear[next].box.y});
            ++next;
        }
    }
}

}  // namespace

void coveringPanels(Engine& engine, Vec2 screenSize, std::vector<Rect>& out) {
    for (Canvas* c : sortedCanvases(engine)) {
        const Frame f = frameOf(*c, screenSize);
        collectPanels(c->gameObject(), {f.canvas.full, 1}, f, out);
    }
}

void drawUi(Engine& engine, UiPainter& painter, const WorldProjector* projector) {
    Vec2 screen = painter.screenSize();
    if (projector) {
        static std::vector<Rect> panels;  // kept between frames: no allocation once grown
        panels.clear();
        coveringPanels(engine, screen, panels);
        drawWorldLabels(engine, painter, *projector, panels);
    }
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

namespace {

// One contact's frame: a press takes the widget under it, a release over the button it
// pressed clicks it.
void routeContact(Engine& engine, ContactState& s, const Input::Pointer& p, Vec2 screenSize) {
    if (p.pressedThisFrame) {
        letGo(s);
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
        letGo(s);
    }
    Button* b = s.pressed.get();
    if (b && !(b->interactable() && b->isActiveAndEnabled())) {
        b->setPressed(false);
        s.pressed.reset();
        b = nullptr;
    }
    bool over = b && contains(s.pressedTouch, p.position);
    if (b) b->setPressed(over && !p.releasedThisFrame);
    if (p.releasedThisFrame) {
        s.pressed.reset();
        if (over) b->click();
    }
}

}  // namespace

bool routePointer(Engine& engine, const Input& input, Vec2 screenSize) {
    PointerState& s = pointerState(engine);
    // A contact that is gone without a lift we saw (the input was cleared) presses nothing.
    for (std::size_t i = 0; i < s.count; ++i) s.contacts[i].seen = false;
    input.forEachContact([&](std::int64_t id, const Input::Pointer&) {
        for (std::size_t i = 0; i < s.count; ++i)
            if (s.contacts[i].id == id) s.contacts[i].seen = true;
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < s.count; ++i) {
        if (!s.contacts[i].seen) letGo(s.contacts[i]);
        else if (kept != i) s.contacts[kept++] = s.contacts[i];
        else ++kept;
    }
    for (std::size_t i = kept; i < s.count; ++i) s.contacts[i] = ContactState{};
    s.count = kept;

    s.takenCount = 0;
    input.forEachContact([&](std::int64_t id, const Input::Pointer& p) {
        ContactState& c = s.slot(id);
        routeContact(engine, c, p, screenSize);
        // The frame a contact lifts it still belongs to whoever it pressed.
        if (c.captured) s.taken[s.takenCount++] = id;
        if (p.releasedThisFrame) c.captured = false;
    });
    tellJoysticks(engine, {s.taken.data(), s.takenCount}, screenSize);
    return s.takenCount > 0;
}

}  // namespace engine::ui
