#pragma once

namespace engine::ui {

// Gives the UI components their data names: UiRect, Canvas, Text, Image,
// Slider, Button, TextLabel3D, VirtualJoystick. Call once before loading scenes.
void registerUiComponents();

}  // namespace engine::ui
