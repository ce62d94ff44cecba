#include "engine/ui/StoreNotice.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/store/ProgressStore.h"

namespace engine::ui {

namespace {
constexpr float kFontPixels = 22;  // at 720 pixels on the shorter side; grows with the window
constexpr float kPadding = 0.4f;   // of the font size, around the text
}  // namespace

void StoreNotice::draw(Engine& engine, UiPainter& painter) {
    if (!engine.hasStore() || engine.store().unsavedNotice().empty()) return;
    const Vec2 screen = painter.screenSize();
    // By the shorter side: an upright phone's height would make the band a third of its
    // screen; no smaller than three quarters of the desktop size, to stay legible.
    const float scale = std::max(std::min(screen.x, screen.y) / 720.0f, 0.75f);
    // Centred lines within a box as wide as the screen allows, the box centred on the screen.
    const float maxWidth = screen.x * 0.95f;
    const TextLayout& l = cache_.layout(engine.store().unsavedNotice(), Color{1, 0.85f, 0.3f, 1}, kFontPixels, scale,
                                        maxWidth, Align::Center, painter.metrics());
    const float pad = kFontPixels * kPadding * scale;
    const float width = std::min(screen.x, l.width + 2 * pad);
    const Rect band{(screen.x - width) * 0.5f, 0, width, l.height + 2 * pad};
    painter.fillRect(band, Color{0, 0, 0, 0.7f});
    painter.text({(screen.x - maxWidth) * 0.5f, pad}, l);
}

void drawStoreNotice(Engine& engine, UiPainter& painter) { engine.service<StoreNotice>().draw(engine, painter); }

}  // namespace engine::ui
