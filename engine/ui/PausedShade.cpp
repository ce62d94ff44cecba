#include "engine/ui/PausedShade.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"

namespace engine::ui {

bool PausedShade::paused() const {
    Engine& e = gameObject().engine();
    return e.time().timeScale <= 0 || e.audio().paused();
}

void PausedShade::draw(UiPainter& painter, Rect screen, float scale) {
    if (!paused()) return;
    painter.fillRect(screen, shade);
    if (const GameObject* p = panel.get(); p && p->activeInHierarchy()) return;
    const TextLayout& l = cache_.layout("Paused", Color::white(), fontSize, scale, 0, Align::Center, painter.metrics());
    painter.text({screen.x + (screen.w - l.width) * 0.5f, screen.y + (screen.h - l.height) * 0.5f}, l);
}

}  // namespace engine::ui
