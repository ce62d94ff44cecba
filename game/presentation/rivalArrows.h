#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Color.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextCache.h"

class enemy;

// An arrow at the screen's edge for every rival leader out of view, pointing at it,
// in its horde's colour with its horde's size: a player can always find the rivals. Drawn
// with the HUD, over the world's labels, under the HUD's screens.
class rivalArrows : public engine::ui::UiWidget {
public:
    // Pixels at 720 lines of the screen's shorter side (an upright phone scales by its
    // width, as the HUD does), read live.
    float margin = 40;   // from the screen's edge to the arrow's tip
    float topMargin = 96;  // below the caption and the rival list's first rows
    float bottomMargin = 40;
    // Screen objects no arrow may cover (the skill buttons, wherever the layout puts them).
    std::vector<engine::Ref<engine::GameObject>> avoid;
    float size = 26;     // the arrow's length, pixels at 720 lines
    float fontSize = 22;

    struct Arrow {
        const enemy* rival = nullptr;
        float x = 0, y = 0;  // the tip, screen pixels from the top left
        float angle = 0;     // degrees, 0 pointing right, 90 down
        engine::Color color;
        int count = 0;
    };

    static void describe(engine::Fields& f);
    void lateUpdate() override;
    void draw(engine::ui::UiPainter& painter, engine::ui::Rect screen, float scale) override;

    // Where the arrow to a point goes, given where the camera puts it (pixels from the
    // bottom left, z its depth, negative behind the camera); false when the point is in
    // view, within the margins.
    static bool place(engine::Vec3 projected, engine::Vec2 screen, float side, float top, float bottom, float& x,
                      float& y, float& angle);
    // Moves arrows along their edge until no two tips are nearer than `gap`, keeping each
    // as close to where it points as the others allow: two rivals in one direction show
    // two arrows, not one over the other. A push never leaves a tip within `reach` of
    // one of `rects`: it goes on past it.
    static void spread(std::vector<Arrow>& arrows, engine::Vec2 screen, float side, float top, float bottom,
                       float gap, std::span<const engine::ui::Rect> rects = {}, float reach = 0);
    // Moves an arrow whose tip lies within `reach` of one of `rects` along its edge to just
    // past that rect's nearer end (the other end when the nearer one leaves the edge).
    static void keepClear(std::vector<Arrow>& arrows, std::span<const engine::ui::Rect> rects, engine::Vec2 screen,
                          float side, float top, float bottom, float reach);

    const std::vector<Arrow>& arrows() const { return arrows_; }
    const Arrow* arrowFor(const enemy& rival) const;
    engine::Vec2 screen() const { return screen_; }

private:
    std::vector<Arrow> arrows_;
    std::vector<engine::ui::TextCache> labels_;
    std::vector<engine::ui::Rect> avoidRects_;
    engine::Vec2 screen_{1280, 720};  // the last drawn; a headless run reports on a 720p screen
};
