#pragma once

#include <functional>
#include <limits>
#include <vector>

#include "app/ScriptedInput.h"
#include "engine/math/Vec3.h"

namespace engine {
class Engine;
namespace ads {
class AdService;
}
}  // namespace engine

namespace app {

// The stages of a displayed frame that the window and the headless runner share, so
// that both play one game: each simulation frame that the wall time brings, the advert
// first (which may cover the frame), then the frame's input (scripted events, the
// pointer's presses, focus moves) and the frame itself. The window adds only events,
// drawing and pacing around it.
class FrameSequence {
public:
    FrameSequence(engine::Engine& engine, std::vector<ScriptedEvent> script);

    enum class Shown { Game, Advert };
    // `wallDt` seconds of wall time on a screen of `screen` points; the pointer's presses
    // reach the UI where there is a pointer. Frames stop once the run time reaches
    // `until`, so a run ends on the same frame at any display rate. Advert: the last
    // frame was covered.
    Shown run(float wallDt, engine::Vec2 screen, bool pointer,
              double until = std::numeric_limits<double>::infinity());
    // Seconds of frames run, adverts' included (a paused game's clock stands still; this does not).
    double runSeconds() const;
    // Whether an advert covers the game, told as soon as the advert has had its frame
    // and before it takes any input (the window mutes and drops half-made presses).
    std::function<void(bool covered)> afterAdvert;
    // Called with each frame's input just before the frame runs (the window's F12).
    std::function<void()> beforeFrame;

private:
    engine::Engine& engine_;
    engine::ads::AdService& ads_;
    ScriptedInput script_;
    double advertSeconds_ = 0;
};

}  // namespace app
