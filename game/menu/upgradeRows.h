#pragma once

#include <string>

// The words of an upgrade row: how far it has come and what the next step does.
namespace upgradeRows {
// "3/10"; a damaged stored step shows at the nearer end.
std::string stepText(int step);
// "Life 120 → 132", or "Life 240 (top)" once no step is left. Whole values show
// without a fraction, others with one decimal.
std::string effectText(const std::string& caption, float base, int step);
// "Speed 3.3 → 3.6" from the horde leader's speed table.
std::string speedEffectText(int step);
}  // namespace upgradeRows
