#pragma once

#include "engine/math/Vec3.h"

namespace engine {

// A finger is no sharper on a small button: every button takes presses in an area at
// least this many CSS pixels (about 7 mm) each way, whatever its drawn size.
inline constexpr float kMinTouchCssPx = 44;

// Window pixels a notch, a rounded corner or a system bar takes on each side.
struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
    constexpr bool operator==(const Insets&) const = default;
};

// What the game is shown on, as the platform last said: the window's size in pixels,
// its pixels per CSS pixel (a phone's 3; touch targets are sized in CSS pixels), and
// the safe area that layouts keep their buttons and texts inside.
struct ScreenInfo {
    Vec2 size{1280, 720};
    float pixelRatio = 1;
    Insets safeArea;
};

}  // namespace engine
