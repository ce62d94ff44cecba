#pragma once

namespace engine {
class ProgressStore;
}

namespace engine::render {

// The player's drawing settings in the progress store. "drawQuality": the share of
// the drawable's pixels the 3D scene is drawn at, as a percentage (100 when absent;
// the UI is always drawn sharp). "frameCap": frames a second at most, 30 or 60; 0 or
// absent follows the display.
inline constexpr const char* kDrawQualityKey = "drawQuality";
inline constexpr const char* kFrameCapKey = "frameCap";

inline constexpr int kQualitySteps[] = {100, 75, 50};
inline constexpr int kFrameCapSteps[] = {0, 60, 30};

// The stored quality, taken to the nearest step at or above it.
int drawQuality(const ProgressStore& store);
// drawQuality as a factor on the drawable's width and height.
float resolutionScale(const ProgressStore& store);
// The stored cap, taken to a step (anything unknown follows the display).
int frameCap(const ProgressStore& store);

// The step after the current one, round: what a settings button stores next.
int nextDrawQuality(int quality);
int nextFrameCap(int cap);

// Seconds a frame should last under the cap; 0: the display paces it.
double frameBudget(int cap);

}  // namespace engine::render
