#include "app/window/InputMap.h"

#include <cmath>

namespace app {

std::optional<engine::Key> engineKey(SDL_Scancode code) {
    using engine::Key;
    switch (code) {
        case SDL_SCANCODE_AC_BACK: return Key::Escape;  // Android's back button
        // The keypad's Enter and digits do what the main ones do.
        case SDL_SCANCODE_KP_ENTER: return Key::Enter;
        case SDL_SCANCODE_KP_1: return Key::Num1;
        case SDL_SCANCODE_KP_2: return Key::Num2;
        default: break;
    }
    // The engine numbers keyboard keys as SDL's scancodes do (USB HID usages).
    const auto k = static_cast<Key>(code);
    if (code > SDL_SCANCODE_UNKNOWN && k < Key::KeyboardEnd && *engine::keyName(k)) return k;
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
