#include "app/FrameSequence.h"

#include "engine/ads/AdService.h"
#include "engine/core/Engine.h"
#include "engine/ui/FocusNav.h"
#include "engine/ui/UiPass.h"

namespace app {

FrameSequence::FrameSequence(engine::Engine& engine, std::vector<ScriptedEvent> script)
    : engine_(engine), ads_(engine.service<engine::ads::AdService>()), script_(std::move(script)) {}

FrameSequence::Shown FrameSequence::run(float wallDt, engine::Vec2 screen, bool pointer, double until) {
    Shown shown = Shown::Game;
    // Input waits for a frame to read it: a display faster than the frames runs none
    // some of the time, and a press must still reach exactly one. Adverts keep the
    // frames' time too, so that the game resumes on the same frame at any display rate.
    for (int due = engine_.framesDue(wallDt); due > 0 && runSeconds() + 1e-9 < until; --due) {
        ads_.frame(engine::kFrameStep);
        if (afterAdvert) afterAdvert(ads_.covering());
        if (ads_.covering()) {
            // An advert on screen stops the game, and takes the input.
            ads_.handleInput(engine_.input(), screen);
            engine_.input().endFrame();
            advertSeconds_ += engine::kFrameStep;
            shown = Shown::Advert;
            continue;
        }
        shown = Shown::Game;
        script_.beforeTick(engine_);
        if (pointer) engine::ui::routePointer(engine_, engine_.input(), screen);
        engine::ui::routeFocus(engine_, engine_.input(), screen);
        if (beforeFrame) beforeFrame();
        engine_.runFrame();
        if (engine_.quitRequested()) break;
    }
    return shown;
}

double FrameSequence::runSeconds() const { return engine_.time().unscaledTime + advertSeconds_; }

}  // namespace app
