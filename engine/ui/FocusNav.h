#pragma once

#include "engine/core/Engine.h"

namespace engine::ui {

class Button;

// Keyboard and controller focus over the shown buttons: Tab steps through them in
// reading order, Up/Down (and the pad's d-pad) move to the nearest button that
// way, Enter/Space (and the pad's A) click the focused one. The focus ring shows
// from the first such key and hides when the pointer is used. Buttons that are
// not focusable (those with keys of their own) are passed over. Call once a
// frame after the input is filled and before Engine::tick. Returns the focused
// button, or none.
Button* routeFocus(Engine& engine, const Input& input, Vec2 screenSize);

}  // namespace engine::ui
