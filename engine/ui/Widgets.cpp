#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/EffectVoices.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/NineSlice.h"

namespace engine::ui {

// ---- Text

void Text::describe(Fields& f) {
    f.field("text", &Text::text_);
    f.field("fontSize", &Text::fontSize_);
    f.field("color", &Text::color_);
    f.field("alignment", &Text::alignment_);
    f.field("wrap", &Text::wrap_);
}

void Text::draw(UiPainter& painter, Rect r, float scale) {
    // Written as a negated comparison so that a NaN size is rejected too; a size of zero passes.
    if (text_.empty() || !(r.w >= 0 && r.h >= 0)) return;
    const TextLayout& l = cache_.layout(text_, color_, fontSize_, scale, wrap_ ? r.w : 0, alignment_, painter.metrics());
    float x = r.x;
    // A wrapped layout is already aligned within the rect's width.
    if (!wrap_) {
        // Unwrapped text was aligned only within its own widest line, so the block still has to be
        // moved: 120 wide in a rect of 200, it shifts by 40 when centred and by 80 when
        // right-aligned.
        float room = r.w - l.width;
        if (alignment_ == Align::Center) x += room * 0.5f;
        else if (alignment_ == Align::Right) x += room;
    }
    painter.text({x, r.y + (r.h - l.height) * 0.5f}, l);
}

// ---- Image

void Image::describe(Fields& f) {
    f.field("sprite", &Image::sprite_);
    f.field("color", &Image::color_);
    f.field("fillAmount", &Image::fillAmount_);
    f.field("fillMethod", &Image::fillMethod_);
    f.field("blocksPointer", &Image::blocksPointer_);
    f.field("border", &Image::border_);
    f.field("borderScale", &Image::borderScale_);
}

namespace {
// The sector in pieces of at most a quarter turn, each convex.
void drawSector(UiPainter& painter, Rect r, float fill, Color c) {
    constexpr float kTurn = 6.28318530718f;
    const Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    const float radius = std::min(r.w, r.h) / 2;
    const float end = fill * kTurn;
    // The centre plus nine arc points, the ends of eight steps.
    Vec2 pts[10];
    // The small tolerance keeps rounding from adding a sliver after the last full quarter.
    for (float from = 0; from < end - 1e-5f; from += kTurn / 4) {
        const float to = std::min(end, from + kTurn / 4);
        int n = 0;
        pts[n++] = centre;
        for (int k = 0; k <= 8; ++k) {
            const float a = from + (to - from) * static_cast<float>(k) / 8;
            pts[n++] = {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
        }
        painter.fillConvex(pts, n, c);
    }
}
}  // namespace

void Image::draw(UiPainter& painter, Rect r, float scale) {
    if (!(color_.a > 0) || !(r.w > 0 && r.h > 0)) return;
    float fill = fillMethod_ == FillMethod::None ? 1.0f : clampFill(fillAmount_);
    if (!(fill > 0)) return;
    if (fillMethod_ == FillMethod::Radial) return drawSector(painter, r, fill, color_);
    Vec2 uv0{0, 0}, uv1{1, 1};
    if (fillMethod_ == FillMethod::Horizontal) {
        r.w *= fill;
        uv1.x = fill;
    } else if (fillMethod_ == FillMethod::Vertical) {
        // Screen and texture v both run downwards: the bottom part of each.
        r.y += r.h * (1 - fill);
        r.h *= fill;
        uv0.y = 1 - fill;
    }
    if (sprite_.empty()) painter.fillRect(r, color_);
    else if (fillMethod_ == FillMethod::None && border_ > 0) drawSliced(painter, r, sprite_, color_, border_, borderScale_ * scale);
    else painter.image(r, sprite_, color_, uv0, uv1);
}

// ---- Slider

void Slider::describe(Fields& f) {
    f.field("minValue", &Slider::minValue_);
    f.field("maxValue", &Slider::maxValue_);
    f.field("value", &Slider::value_);
    f.field("fillImage", &Slider::fill_);
}

void Slider::setValue(float v) {
    // The range may be given in reverse, but std::clamp requires its bounds in order.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    // Only NaN differs from itself; it becomes the lower bound, since std::clamp would let it
    // through.
    value_ = v == v ? std::clamp(v, lo, hi) : lo;
    apply();
}

void Slider::setRange(float minValue, float maxValue) {
    minValue_ = minValue;
    maxValue_ = maxValue;
    // Clamps the current value to the new range and refreshes the fill.
    setValue(value_);
}

float Slider::normalizedValue() const {
    float span = maxValue_ - minValue_;
    // A reversed range works as well: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75. An
    // empty range counts as zero instead of dividing by it.
    return span != 0 ? clampFill((value_ - minValue_) / span) : 0.0f;
}

void Slider::start() {
    // An image without a fill method ignores its amount, so the slider would never appear to move.
    if (Image* fill = fill_.get(); fill && fill->fillMethod() == FillMethod::None)
        fill->setFillMethod(FillMethod::Horizontal);
    setValue(value_);
}

void Slider::apply() {
    if (Image* fill = fill_.get()) fill->setFillAmount(normalizedValue());
}

// ---- Button

void Button::describe(Fields& f) {
    f.field("target", &Button::target_);
    f.field("handler", &Button::handler_);
    f.field("argument", &Button::argument_);
    f.field("activate", &Button::activate_);
    f.field("deactivate", &Button::deactivate_);
    f.field("focusable", &Button::focusable_);
    f.field("interactable", &Button::interactable_);
    f.field("normalSprite", &Button::normalSprite_);
    f.field("pressedSprite", &Button::pressedSprite_);
    f.field("border", &Button::border_);
    f.field("borderScale", &Button::borderScale_);
    f.field("clickSound", &Button::clickSound_);
}

void Button::setInteractable(bool on) {
    interactable_ = on;
    if (!on) pressed_ = false;
}

void Button::start() {
    // A misspelt handler is data: say so when the scene starts, not at the first tap.
    const ComponentType* type = nullptr;
    const Fields::Handler* h = nullptr;
    if (!handler_.empty() && !ComponentType::findHandler(handler_, type, h))
        log::error("Button " + describeRefTarget(&gameObject()) + ": no handler '" + handler_ + "'");
}

// The object lists are applied before the handler is looked up, so they take effect even when
// false is returned for a handler problem. An object in both lists ends up inactive.
bool Button::click() {
    if (!interactable_ || !isActiveAndEnabled()) return false;
    if (!clickSound_.empty()) gameObject().engine().service<audio::EffectVoices>().playFlat(clickSound_);
    const std::string who = "Button " + describeRefTarget(&gameObject());
    for (auto& o : activate_)
        if (o) o->setActive(true);
    for (auto& o : deactivate_)
        if (o) o->setActive(false);
    // A button that only switches objects needs no handler. With neither, the lookup below fails
    // and is logged.
    if (handler_.empty() && (!activate_.empty() || !deactivate_.empty())) return true;
    const ComponentType* type = nullptr;
    const Fields::Handler* h = nullptr;
    if (!ComponentType::findHandler(handler_, type, h)) {
        log::error(who + ": no handler '" + handler_ + "' (expected componentType.method)");
        return false;
    }
    GameObject* target = target_.get();
    if (!target) {
        log::error(who + ": handler '" + handler_ + "' has no target object");
        return false;
    }
    Component* receiver = findComponentOfType(*target, *type);
    if (!receiver) {
        log::error(who + ": target " + describeRefTarget(target) + " has no " + type->name());
        return false;
    }
    // Stays null for a handler that takes no argument; otherwise it must be a component of the
    // declared type, or the call is not made.
    Component* arg = nullptr;
    if (h->argumentType) {
        GameObject* from = argument_.get();
        arg = from ? findComponentOfType(*from, *h->argumentType) : nullptr;
        if (!arg) {
            log::error(who + ": handler '" + handler_ + "' needs a " + h->argumentType->name() + " from its argument object" +
                       (from ? " but " + describeRefTarget(from) + " has none" : ", and none is set"));
            return false;
        }
    }
    h->call(*receiver, arg);
    return true;
}

void Button::draw(UiPainter& painter, Rect r, float scale) {
    const Texture& sprite = pressed_ && !pressedSprite_.empty() ? pressedSprite_ : normalSprite_;
    Color tint = interactable_ && !dimmed_ ? Color::white() : Color{0.55f, 0.55f, 0.55f, 1};
    if (!sprite.empty()) drawSliced(painter, r, sprite, tint, border_, borderScale_ * scale);
    // Without a pressed sprite the press still shows, as a shade over the button.
    if (pressed_ && pressedSprite_.empty()) painter.fillRect(r, Color{0, 0, 0, 0.25f});
    if (focused_) {
        // A ring just outside the button: keyboard and controller players see where they are.
        const float t = 4, o = 3;
        const Color ring{1.0f, 0.85f, 0.2f, 1};
        Rect outer{r.x - o - t, r.y - o - t, r.w + 2 * (o + t), r.h + 2 * (o + t)};
        painter.fillRect({outer.x, outer.y, outer.w, t}, ring);
        painter.fillRect({outer.x, outer.y + outer.h - t, outer.w, t}, ring);
        painter.fillRect({outer.x, outer.y + t, t, outer.h - 2 * t}, ring);
        painter.fillRect({outer.x + outer.w - t, outer.y + t, t, outer.h - 2 * t}, ring);
    }
}

// ---- ButtonKey

void ButtonKey::describe(Fields& f) { f.field("keys", &ButtonKey::keys); }

void ButtonKey::start() {
    for (const std::string& name : keys) {
        // An unknown name is logged and skipped; the other keys still work.
        if (auto k = keyFromName(name)) bound_.push_back(*k);
        else log::error("ButtonKey " + describeRefTarget(&gameObject()) + ": no key '" + name + "'");
    }
}

// Remembers the frame in which the button appeared, and update ignores keys in it. Otherwise the
// key press that opened a panel could also click a button inside it.
void ButtonKey::onEnable() { shownFrame_ = gameObject().engine().time().frameCount; }

void ButtonKey::update() {
    Button* b = gameObject().getComponent<Button>();
    if (!b || gameObject().engine().time().frameCount == shownFrame_) return;
    const Input& in = gameObject().engine().input();
    for (Key k : bound_)
        if (in.keyDown(k)) {
            b->click();
            // One click per frame at most, even when several bound keys go down together.
            return;
        }
}

}  // namespace engine::ui
