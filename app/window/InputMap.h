#pragma once

#include <SDL.h>

#include <optional>

#include "engine/core/Input.h"

namespace app {

// SDL's keys by position (scancodes: WASD stays WASD on any layout) to the engine's.
std::optional<engine::Key> engineKey(SDL_Scancode code);

// The raw stick of a game controller to the engine's -1..1, y up, with a radial dead zone.
engine::Vec2 stickFromAxes(Sint16 x, Sint16 y, float deadZone = 0.15f);

}  // namespace app
