#include "engine/ui/FocusNav.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/TouchAreas.h"
#include "engine/ui/UiPass.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

namespace {

struct Candidate {
    Button* button;
    Vec2 centre;
};

struct FocusState {
    const Engine* engine = nullptr;
    Ref<Button> focused;
    bool visible = false;
};

FocusState& focusState(const Engine& engine) {
    static FocusState s;
    if (s.engine != &engine) s = FocusState{&engine};
    return s;
}


// Reused every frame: the pass allocates only when more buttons show than before.
std::vector<Candidate>& candidates(Engine& engine, Vec2 screen) {
    static std::vector<Candidate> list;
    list.clear();
    for (size_t i = 0; i < Button::registeredCount(); ++i) {
        Button& b = Button::registeredAt(i);
        if (&b.gameObject().engine() != &engine || !b.isActiveAndEnabled() || !b.interactable() || !b.focusable())
            continue;
        Rect r = screenRect(b.gameObject(), screen);
        if (!(r.w > 0 && r.h > 0)) continue;
        const Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
        // A button under a panel drawn over it (a screen opened on top of the menu) is
        // out of reach for the pointer, so it is for the focus too.
        if (!reachableAt(engine, b, centre, screen)) continue;
        list.push_back({&b, centre});
    }
    // Reading order: rows from the top (buttons within a few pixels share a row), then left to right.
    std::sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) {
        if (std::abs(a.centre.y - b.centre.y) > 4) return a.centre.y < b.centre.y;
        if (a.centre.x != b.centre.x) return a.centre.x < b.centre.x;
        return a.button->gameObject().creationIndex() < b.button->gameObject().creationIndex();
    });
    return list;
}

// The nearest candidate in direction (dx, dy) from `from`, sideways distance
// weighing more than distance along the way; none when nothing lies that way.
const Candidate* nearestToward(const std::vector<Candidate>& list, const Candidate& from, float dx, float dy) {
    const Candidate* best = nullptr;
    float bestCost = 0;
    for (const Candidate& c : list) {
        if (c.button == from.button) continue;
        float ax = c.centre.x - from.centre.x, ay = c.centre.y - from.centre.y;
        float along = ax * dx + ay * dy;
        if (along <= 1) continue;
        float across = std::abs(ax * dy - ay * dx);
        float cost = along + 2 * across;
        if (!best || cost < bestCost) best = &c, bestCost = cost;
    }
    return best;
}

}  // namespace

Button* routeFocus(Engine& engine, const Input& input, Vec2 screenSize) {
    FocusState& s = focusState(engine);
    if (input.pointer.pressedThisFrame) s.visible = false;
    const bool next = input.keyDown(Key::Tab);
    const bool up = input.keyDown(Key::Up) || input.keyDown(Key::PadUp);
    const bool down = input.keyDown(Key::Down) || input.keyDown(Key::PadDown);
    const bool left = input.keyDown(Key::PadLeft), right = input.keyDown(Key::PadRight);
    const bool press = input.keyDown(Key::Enter) || input.keyDown(Key::Space) || input.keyDown(Key::PadA);
    const bool moving = next || up || down || left || right;

    Button* old = s.focused.get();
    Button* now = nullptr;
    if (moving || press || old) {
        const auto& list = candidates(engine, screenSize);
        auto at = std::find_if(list.begin(), list.end(), [old](const Candidate& c) { return c.button == old; });
        const bool had = at != list.end();
        if (!list.empty() && moving) {
            if (!had || !s.visible) {
                // The first key only shows where the focus is.
                now = had ? old : list.front().button;
            } else if (next) {
                now = (at + 1 == list.end() ? list.begin() : at + 1)->button;
            } else {
                float dx = left ? -1.0f : right ? 1.0f : 0.0f, dy = up ? -1.0f : down ? 1.0f : 0.0f;
                const Candidate* to = nearestToward(list, *at, dx, dy);
                // Off the end of a column: wrap round to the far end, as Tab does.
                if (!to && dx == 0) to = dy > 0 ? &list.front() : &list.back();
                now = to ? to->button : old;
            }
            s.visible = true;
        } else {
            now = had ? old : nullptr;
        }
        if (press && !moving && had && s.visible) old->click();
    }
    if (old && old != now) old->setFocused(false);
    s.focused = Ref<Button>(now);
    if (now) now->setFocused(s.visible);
    return now;
}

}  // namespace engine::ui
