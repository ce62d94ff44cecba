#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/UiPainter.h"

namespace engine::ui {

// Draws the engine's UI: world labels first (skipped without a projector), then
// every active canvas tree in ascending sortOrder (ties in creation order), each
// object's widgets before its children, children in hierarchy order; the
// joystick last, on top. Screen size is the painter's.
void drawUi(Engine& engine, UiPainter& painter, const WorldProjector* projector = nullptr);

// Presses and releases buttons with the pointer; call once a frame after the
// input is filled and before Engine::tick. A press on a widget that takes the
// pointer keeps the pointer for the UI until it is released, and a button
// clicks when the press it received is released over it. Returns whether the
// UI has the pointer this frame; joysticks hear the same answer.
bool routePointer(Engine& engine, const Input& input, Vec2 screenSize);

// The screen rects (top-left origin) of the panels the canvases show now, the ones the
// world's labels go under: what the HUD keeps for itself.
void coveringPanels(Engine& engine, Vec2 screenSize, std::vector<Rect>& out);

// The widget that takes the pointer at this screen point, topmost first, or none.
UiWidget* widgetAt(Engine& engine, Vec2 point, Vec2 screenSize);

}  // namespace engine::ui
