#pragma once

#include <array>
#include <cstddef>

// What an upgrade step is worth, in one place: the zombie unit and the horde leader
// take their stats from here, and the menu shows the same numbers.
namespace upgradeSteps {
inline constexpr int kTop = 10;  // steps per upgrade

// The horde's move speed at each speed step, 0 to the top.
inline constexpr std::array<float, kTop + 1> kSpeed = {3.0f, 3.3f, 3.6f, 3.9f, 4.2f, 4.5f,
                                                       4.8f, 5.1f, 5.4f, 5.7f, 6.0f};

// A player's life or attack after `step` life or attack steps: each adds a tenth of the base.
inline float upgraded(float base, int step) { return base + base * (static_cast<float>(step) / 10); }

// The speed at a stored step; a damaged value outside 0 to the top reads as the nearer end.
inline int clampedStep(int step) { return step < 0 ? 0 : step > kTop ? kTop : step; }
inline float speed(int step) { return kSpeed[static_cast<std::size_t>(clampedStep(step))]; }
}  // namespace upgradeSteps
