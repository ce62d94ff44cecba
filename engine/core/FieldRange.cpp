#include "engine/core/FieldRange.h"

#include <cmath>
#include <cstdio>

namespace engine {

std::string formatBound(double v) {
    char buf[32];
    if (v == std::floor(v) && std::fabs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string FieldRange::describe(bool whole) const {
    return std::string(whole ? "a whole number" : "a number") + " from " + formatBound(lo) + " to " + formatBound(hi);
}

}  // namespace engine
