#pragma once

#include "engine/math/Color.h"

namespace engine::ui {
using Color = engine::Color;
}  // namespace engine::ui
