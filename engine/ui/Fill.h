#pragma once

#include <algorithm>

namespace engine::ui {

// Fill amount of a bar or radial image; NaN (e.g. 0/0 health) shows empty.
inline float clampFill(float amount) {
    if (!(amount == amount)) return 0.0f;
    return std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace engine::ui
