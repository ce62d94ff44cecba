#pragma once

#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Fill.h"
#include "engine/ui/TextCache.h"

namespace engine::ui {

// Rich text (see RichText.h) laid out in its rect: aligned left, centred or
// right, centred vertically, wrapped on spaces at the rect's width when `wrap`.
class Text : public UiWidget {
public:
    static void describe(Fields& f);

    // The text as written, markup included.
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    float fontSize() const { return fontSize_; }  // canvas units
    void setFontSize(float size) { fontSize_ = size; }
    Align alignment() const { return alignment_; }
    void setAlignment(Align a) { alignment_ = a; }

    void draw(UiPainter& painter, Rect screen, float scale) override;

private:
    // All read live, every drawn frame (the cached layout is redone when one changes).
    std::string text_;
    float fontSize_ = 24;  // canvas units (reference-resolution pixels)
    Color color_ = Color::white();
    Align alignment_ = Align::Left;
    bool wrap_ = false;
    TextCache cache_;
};

enum class FillMethod { None, Horizontal, Vertical, Radial };

// A sprite (or, without one, a flat colour) over the rect. A fill shows the
// left part (Horizontal) or the bottom part (Vertical) in proportion to
// fillAmount; Radial shows a clock-hand sector of the circle in the rect, from
// twelve o'clock clockwise, in the flat colour (a cool-down shade over a button).
// A sprite with a `border` (texels on every side) is nine-sliced: its corners are
// drawn at border × borderScale canvas units on any rect (see NineSlice.h).
class Image : public UiWidget {
public:
    static void describe(Fields& f);

    const Texture& sprite() const { return sprite_; }
    void setSprite(Texture t) { sprite_ = std::move(t); }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    float fillAmount() const { return clampFill(fillAmount_); }
    void setFillAmount(float amount) { fillAmount_ = clampFill(amount); }
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m) { fillMethod_ = m; }
    void setBlocksPointer(bool on) { blocksPointer_ = on; }
    void setBorder(float texels, float canvasUnitsPerTexel = 1) {
        border_ = texels;
        borderScale_ = canvasUnitsPerTexel;
    }

    void draw(UiPainter& painter, Rect screen, float scale) override;
    // A panel with blocksPointer keeps presses on it away from the joystick.
    bool takesPointer() const override { return blocksPointer_; }
    bool coversWorld() const override { return color_.a >= 0.3f && fillMethod_ != FillMethod::Radial; }

private:
    // All read live: the look every drawn frame, blocksPointer at every pointer test.
    Texture sprite_;
    Color color_ = Color::white();
    float fillAmount_ = 1;  // 0-1 fraction shown
    FillMethod fillMethod_ = FillMethod::None;
    bool blocksPointer_ = false;
    float border_ = 0;       // texels of frame on each side of the sprite; 0: stretched whole
    float borderScale_ = 1;  // canvas units per texel of that frame
};

// A bar showing value between minValue and maxValue through its fill image's
// fillAmount (a fill image without a fill method gets Horizontal).
class Slider : public UiWidget {
public:
    static void describe(Fields& f);

    float value() const { return value_; }
    void setValue(float v);
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    void setRange(float minValue, float maxValue);
    // 0..1 across the range; 0 for an empty range.
    float normalizedValue() const;
    Image* fillImage() const { return fill_.get(); }
    void setFillImage(Image* fill) {
        fill_ = Ref<Image>(fill);
        apply();
    }

    void start() override;
    void draw(UiPainter&, Rect, float) override {}

private:
    void apply();

    // Pushed into the fill image once at start and at each setValue/setRange; a value
    // written straight into a field shows only then. Units are the caller's.
    float minValue_ = 0, maxValue_ = 1, value_ = 0;
    Ref<Image> fill_;  // read at start and at each change
};

// Calls `handler` ("componentType.method") on the target object's component of
// that type when a press on it is released over it. A handler that takes a
// component gets the argument object's component of that type. Before the
// handler, a click shows the objects of `activate` and hides those of
// `deactivate` (a pause button opens its screen); a button may do only that.
class Button : public UiWidget, public Registered<Button> {
public:
    static void describe(Fields& f);

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    // Looks unavailable but still takes presses, so that it can say why it is.
    bool dimmed() const { return dimmed_; }
    void setDimmed(bool on) { dimmed_ = on; }
    // True while a press that began on the button is held over it.
    bool pressed() const { return pressed_; }
    void setPressed(bool on) { pressed_ = on; }
    const std::string& handler() const { return handler_; }
    void setHandler(std::string qualified) { handler_ = std::move(qualified); }
    void setTarget(GameObject* target) { target_ = Ref<GameObject>(target); }
    void setArgument(GameObject* argument) { argument_ = Ref<GameObject>(argument); }
    // Whether keyboard and controller focus stops here (buttons with keys of their own opt out).
    bool focusable() const { return focusable_; }
    void setFocusable(bool on) { focusable_ = on; }
    bool focused() const { return focused_; }
    void setFocused(bool on) { focused_ = on; }
    void setSprites(Texture normal, Texture pressed, float border = 0, float borderScale = 1) {
        normalSprite_ = std::move(normal);
        pressedSprite_ = std::move(pressed);
        border_ = border;
        borderScale_ = borderScale;
    }

    // Fires the bound handler, as a release over an interactable button does.
    // A broken binding is logged with the button's path and nothing is called.
    // Returns whether a handler ran.
    bool click();

    void start() override;
    void draw(UiPainter& painter, Rect screen, float scale) override;
    bool takesPointer() const override { return true; }

private:
    // The binding is read at each click (the handler's name is checked once at start too).
    Ref<GameObject> target_;
    std::string handler_;
    Ref<GameObject> argument_;
    std::vector<Ref<GameObject>> activate_, deactivate_;
    bool interactable_ = true;  // read live, at each press and draw
    bool dimmed_ = false;
    bool focusable_ = true;  // read live, whenever focus moves
    // The look, read every drawn frame: border in texels, borderScale canvas units per texel.
    Texture normalSprite_, pressedSprite_;
    float border_ = 0, borderScale_ = 1;
    std::string clickSound_;  // clip heard on every click, through the effect voices; read at each click
    bool pressed_ = false;
    bool focused_ = false;
};

// Clicks its object's button when one of `keys` goes down (names as keyFromName
// reads them): the pause button on Escape, a skill on 1. Inactive with its button,
// and deaf in the frame it is shown, so one key press that opens a screen is not
// also taken by a button on that screen.
class ButtonKey : public Component {
public:
    std::vector<std::string> keys;  // read once, at start; later changes are not heard

    static void describe(Fields& f);
    void onEnable() override;
    void start() override;
    void update() override;

private:
    std::vector<Key> bound_;
    std::uint64_t shownFrame_ = ~std::uint64_t{0};
};

}  // namespace engine::ui

namespace engine {
template <>
struct EnumNames<ui::Align> {
    static constexpr const char* names[] = {"Left", "Center", "Right"};
};
template <>
struct EnumNames<ui::FillMethod> {
    static constexpr const char* names[] = {"None", "Horizontal", "Vertical", "Radial"};
};
}  // namespace engine
