/*
 * Translates SDL key codes and raw stick axes into the engine's own input values. Both functions
 * keep no state.
 */
#include "app/window/InputMap.h"

#include <cmath>

namespace app {

// Several physical keys may share one engine key, as Return and keypad Enter do. A key with no
// counterpart gives nullopt.
std::optional<engine::Key> engineKey(SDL_Scancode code) {
    using engine::Key;
    switch (code) {
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_INSERT: return Key::Insert;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_AC_BACK: return Key::Escape;  // Android's back button
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return Key::Enter;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_W: return Key::W;
        case SDL_SCANCODE_A: return Key::A;
        case SDL_SCANCODE_S: return Key::S;
        case SDL_SCANCODE_D: return Key::D;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_1:
        case SDL_SCANCODE_KP_1: return Key::Num1;
        case SDL_SCANCODE_2:
        case SDL_SCANCODE_KP_2: return Key::Num2;
        default: break;
    }
    // Counts on F1 to F12 being consecutive in both enums: F3 is 2 past F1 on either side.
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
    return std::nullopt;
}

// SDL's y axis grows downwards, hence the minus. At half push, 0.5 becomes (0.5 - 0.15) / 0.85,
// about 0.41. The length is capped at 1 for corners, and the early return also avoids dividing by
// a zero length.
engine::Vec2 stickFromAxes(Sint16 x, Sint16 y, float deadZone) {
    engine::Vec2 v{x / 32767.0f, -y / 32767.0f};
    float len = v.length();
    if (len <= deadZone) return {};
    // Rescaled past the dead zone so that the stick still reaches every speed.
    float scaled = std::fmin(1.0f, (len - deadZone) / (1 - deadZone));
    return v * (scaled / len);
}

}  // namespace app
