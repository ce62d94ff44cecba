#include "app/PageQueries.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdio>
#endif

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/level/LevelStats.h"

namespace app {

namespace {
engine::Engine* pageEngine = nullptr;
}

void setPageEngine(engine::Engine* engine) { pageEngine = engine; }

}  // namespace app

#ifdef __EMSCRIPTEN__
extern "C" {

// "[x, y, w, h]" in window pixels for a window of width x height, or "" when the
// object is not there or not shown.
EMSCRIPTEN_KEEPALIVE const char* shamble_ui_rect(const char* path, float width, float height) {
    static char text[96];
    text[0] = 0;
    engine::GameObject* o = app::pageEngine ? app::pageEngine->findByPath(path) : nullptr;
    if (!o || !o->activeInHierarchy()) return text;
    const engine::ui::Rect r = engine::ui::screenRect(*o, {width, height});
    std::snprintf(text, sizeof text, "[%g,%g,%g,%g]", r.x, r.y, r.w, r.h);
    return text;
}

EMSCRIPTEN_KEEPALIVE int shamble_shown(const char* path) {
    engine::GameObject* o = app::pageEngine ? app::pageEngine->findByPath(path) : nullptr;
    return o && o->activeInHierarchy() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int shamble_skill_uses() {
    auto* stats = app::pageEngine ? app::pageEngine->findService<LevelStats>() : nullptr;
    return stats ? stats->skillUses : -1;
}
}
#endif
