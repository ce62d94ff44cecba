#include "game/level/levelLoad.h"

#include "engine/core/SceneManager.h"
#include "engine/ui/Widgets.h"
#include "game/level/cityNames.h"

namespace {
// Two frames: a button fires in the GUI pass, after its frame is drawn, so the first
// frame that shows the panel is the next one; the load comes in the frame after it.
engine::Routine loadNextFrame(engine::Engine& engine, std::string scene) {
    co_await engine::nextFrame();
    co_await engine::nextFrame();
    engine.scenes().loadScene(scene);
}
}  // namespace

void loadBehindPanel(engine::Component& owner, engine::GameObject* panel, std::string_view scene,
                     const std::string& caption) {
    if (!panel) {
        owner.gameObject().engine().scenes().loadScene(scene);
        return;
    }
    if (engine::GameObject* c = panel->findChild("Caption"))
        if (auto* t = c->getComponent<engine::ui::Text>()) t->setText(caption);
    panel->setActive(true);
    owner.startRoutine(loadNextFrame(owner.gameObject().engine(), std::string(scene)));
}

std::string loadingCaption(int level) {
    const int n = static_cast<int>(kCityNames.size());
    const std::string l = "Loading level " + std::to_string(level < 1 ? 1 : level);
    return level < n ? l + " - " + std::string(kCityNames[static_cast<size_t>(level < 1 ? 1 : level)]) : l;
}
