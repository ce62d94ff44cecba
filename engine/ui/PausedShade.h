#pragma once

#include "engine/core/RefField.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextCache.h"

namespace engine::ui {

// Dims its rect and writes "Paused" across it whenever the game stands still:
// a speed factor of 0, or the engine stopped while the window is away. It asks
// at draw time, so it shows even when nothing ticks. Place it before any pause
// panel so the panel is drawn over it. While `panel` shows, the panel carries its
// own title: the shade only dims, so no second word lies under the panel's buttons.
class PausedShade : public UiWidget {
public:
    // All read live, every drawn frame.
    Color shade{0, 0, 0, 0.55f};
    float fontSize = 72;  // canvas units
    Ref<GameObject> panel;

    static void describe(Fields& f) {
        f.field("shade", &PausedShade::shade);
        f.field("fontSize", &PausedShade::fontSize, {1, 400});
        f.field("panel", &PausedShade::panel);
    }

    // Whether the engine that owns this widget stands still now.
    bool paused() const;
    void draw(UiPainter& painter, Rect screen, float scale) override;

private:
    TextCache cache_;
};

}  // namespace engine::ui
