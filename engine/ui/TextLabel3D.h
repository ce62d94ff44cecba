#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Registered.h"
#include "engine/ui/TextCache.h"
#include "engine/ui/UiPainter.h"

namespace engine::ui {

// Turns world points into screen pixels (top-left origin); the main camera
// implements it. False for points behind the camera.
class WorldProjector {
public:
    virtual ~WorldProjector() = default;
    virtual bool worldToScreen(Vec3 world, Vec2& screenTopLeft) const = 0;
};

// Text floating at its object's position plus offset, centred on the projected
// point. fontSize is in pixels on a 720-pixel-high screen and follows the
// screen's height, like a canvas made for 720p. Labels that keep clear (the horde
// counts) never cover one another: the UI pass lifts a later-made one above an earlier.
// No label shows where a screen panel lies over it: the world is under the HUD.
class TextLabel3D : public Component, public Registered<TextLabel3D> {
public:
    static constexpr float kReferenceHeight = 720;

    static void describe(Fields& f);

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    float fontSize() const { return fontSize_; }
    void setFontSize(float size) { fontSize_ = size; }
    Vec3 offset() const { return offset_; }
    void setOffset(Vec3 o) { offset_ = o; }
    // A dark rim around every glyph keeps the text readable over any ground.
    Color outlineColor() const { return outlineColor_; }

    bool keepsClear() const { return keepClear_; }
    void setKeepClear(bool on) { keepClear_ = on; }
    // A passing label (a pop-up, a name) is left out of a frame in which it would cover a
    // label that keeps clear: the counts are what a fight is read by.
    bool givesWay() const { return giveWay_; }
    void setGiveWay(bool on) { giveWay_ = on; }

    void draw(UiPainter& painter, const WorldProjector& projector);
    // Where draw() would put the text this frame (top-left, size); false when it draws nothing.
    bool place(UiPainter& painter, const WorldProjector& projector, Rect& box);
    // Draws the text with its top-left corner at `origin`, once place() said it draws.
    void drawAt(UiPainter& painter, Vec2 origin);

private:
    std::string text_;
    Color color_ = Color::white();
    float fontSize_ = 24;
    Vec3 offset_{};
    Color outlineColor_{0, 0, 0, 0};  // alpha 0: no outline
    float outlineWidth_ = 0;          // pixels at 720p, like fontSize
    bool bold_ = false;               // drawn twice, a pixel apart
    bool keepClear_ = false;
    bool giveWay_ = false;
    TextCache cache_, outlineCache_;
};

}  // namespace engine::ui
