#include "app/FrameSequence.h"

#include "engine/ads/AdService.h"
#include "engine/core/Engine.h"
#include "engine/ui/FocusNav.h"
#include "engine/ui/UiPass.h"

namespace app {

FrameSequence::FrameSequence(engine::Engine& engine, std::vector<ScriptedEvent> script)
    : engine_(engine), ads_(engine.service<engine::ads::AdService>()), script_(std::move(script)) {}

FrameSequence::Shown FrameSequence::run(float wallDt, engine::Vec2 screen, bool pointer, double until) {
    // An advert on screen stops the game, and takes the input.
    ads_.frame(wallDt);
    if (afterAdvert) afterAdvert(ads_.covering());
    if (ads_.covering()) {
        ads_.handleInput(engine_.input(), screen);
        engine_.input().endFrame();
        return Shown::Advert;
    }
    // Input waits for a frame to read it: a display faster than the frames runs none
    // some of the time, and a press must still reach exactly one.
    for (int due = engine_.framesDue(wallDt); due > 0 && engine_.time().unscaledTime + 1e-9 < until; --due) {
        script_.beforeTick(engine_);
        if (pointer) engine::ui::routePointer(engine_, engine_.input(), screen);
        engine::ui::routeFocus(engine_, engine_.input(), screen);
        if (beforeFrame) beforeFrame();
        engine_.runFrame();
        if (engine_.quitRequested()) break;
    }
    return Shown::Game;
}

}  // namespace app
