#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/ScreenInfo.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

struct TouchArea {
    Button* button = nullptr;
    Rect rect;   // drawn, screen pixels, top-left origin
    Rect touch;  // where a press lands on it
};

// Whether a press at `point` reaches `b` (or a widget inside it) rather than a panel over it.
bool reachableAt(Engine& engine, const Button& b, Vec2 point, Vec2 screenSize);

// The buttons a press can reach now (shown, interactable, not under a panel drawn over
// them), each with its touch area: its rect grown about its centre to kMinTouchCssPx ×
// the screen's pixel ratio each way and moved inside the screen, then cut back at the
// middle of the gap wherever two would overlap, so a press between neighbours goes to
// the nearer. Buttons in creation order; the list is reused from call to call.
const std::vector<TouchArea>& touchAreas(Engine& engine, Vec2 screenSize);

// The button whose touch area holds `point`, or none.
Button* buttonTouchedAt(Engine& engine, Vec2 point, Vec2 screenSize, Rect* touch = nullptr);

}  // namespace engine::ui
