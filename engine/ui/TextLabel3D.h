#pragma once

#include <string>

#include "engine/core/GameObject.h"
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
// screen's height, like a canvas made for 720p.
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

    void draw(UiPainter& painter, const WorldProjector& projector);

private:
    std::string text_;
    Color color_ = Color::white();
    float fontSize_ = 24;
    Vec3 offset_{};
    TextCache cache_;
};

}  // namespace engine::ui
