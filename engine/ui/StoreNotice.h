#pragma once

#include "engine/ui/TextCache.h"
#include "engine/ui/UiPainter.h"

namespace engine {
class Engine;
}

namespace engine::ui {

// While this run's progress will not be kept (another game on the same data
// folder, a folder that cannot be written), one line says so across the top of
// the screen over every scene: the log alone would let a player play for nothing.
class StoreNotice {
public:
    void draw(Engine& engine, UiPainter& painter);

private:
    TextCache cache_;
};

// The engine's notice, drawn after every other part of the UI.
void drawStoreNotice(Engine& engine, UiPainter& painter);

}  // namespace engine::ui
