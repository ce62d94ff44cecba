#pragma once

#include <functional>
#include <string>

#include "app/Options.h"

namespace engine {
class Engine;
namespace ui {
class UiPainter;
}
}  // namespace engine

namespace app {

// Exit status when no window or GL ES 3 context can be made on this machine.
inline constexpr int kExitNoDisplay = 3;

// The desktop window: SDL2 window and input, the GLES 3 renderer, Dear ImGui and
// the SDL2_mixer sound device. Each frame: events → the shared frame sequence
// (FrameSequence: advert, input, the simulation frames due) → scene → every
// component's onGui → uiPass → debug overlay (F3) → swap. While the window is in the
// background or minimised the engine does not tick and the sound is paused.
class GameWindow {
public:
    // The UI pass, drawn over the scene before the GUI pass; set by the game.
    std::function<void(engine::ui::UiPainter&)> uiPass;
    // Where F12 writes screenshots; empty: the options' data folder, else the user's data folder.
    std::string screenshotFolder;

    int run(const Options& options, engine::Engine& engine);
};

int runWindow(const Options& options, engine::Engine& engine);

}  // namespace app
