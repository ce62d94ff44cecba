#include "game/menu/upgradeRows.h"

#include <cmath>
#include <cstdio>

#include "game/horde/upgradeSteps.h"

namespace upgradeRows {
namespace {
const char* const kArrow = " \xE2\x86\x92 ";  // U+2192

std::string number(float v, bool alwaysDecimal) {
    const float tenths = std::round(v * 10);
    char buf[32];
    if (!alwaysDecimal && std::fmod(tenths, 10.0f) == 0)
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(tenths / 10));
    else
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(tenths / 10));
    return buf;
}

std::string row(const std::string& caption, float now, float next, bool top, bool alwaysDecimal) {
    std::string s = caption + " " + number(now, alwaysDecimal);
    return top ? s + " (top)" : s + kArrow + number(next, alwaysDecimal);
}
}  // namespace

std::string stepText(int step) {
    return std::to_string(upgradeSteps::clampedStep(step)) + "/" + std::to_string(upgradeSteps::kTop);
}

std::string effectText(const std::string& caption, float base, int step) {
    const int s = upgradeSteps::clampedStep(step);
    return row(caption, upgradeSteps::upgraded(base, s), upgradeSteps::upgraded(base, s + 1), s >= upgradeSteps::kTop,
               false);
}

std::string speedEffectText(int step) {
    const int s = upgradeSteps::clampedStep(step);
    return row("Speed", upgradeSteps::speed(s), upgradeSteps::speed(s + 1), s >= upgradeSteps::kTop, true);
}
}  // namespace upgradeRows
