#pragma once

#include "engine/core/Fields.h"
#include "engine/ui/UiPainter.h"

namespace engine {

// Handed to components' onGui during the GUI pass, after the scene and the UI
// are drawn. Rectangles are in screen pixels with the origin at the top left.
class Gui {
public:
    explicit Gui(ui::UiPainter& painter) : painter_(painter) {}
    void drawTexture(ui::Rect r, const Texture& texture) { painter_.image(r, texture, Color::white()); }
    float screenWidth() const { return painter_.screenSize().x; }
    float screenHeight() const { return painter_.screenSize().y; }
    ui::UiPainter& painter() { return painter_; }

private:
    ui::UiPainter& painter_;
};

}  // namespace engine
