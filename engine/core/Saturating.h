#pragma once

#include <climits>
#include <cmath>

namespace engine {

// Progress counters (coins, levels) stop at the int limits instead of wrapping:
// a wrapped coin count would turn a rich player into a debtor.
inline int saturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT_MAX : INT_MIN;
}

inline int saturatingSub(int a, int b) {
    int difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? INT_MAX : INT_MIN;
}

// The floor of a computed price as an int, held to the int range: converting a
// float outside it is undefined. Not a number counts as 0.
inline int saturatingFloor(float v) {
    if (!(v == v)) return 0;
    const double f = std::floor(static_cast<double>(v));
    if (f >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (f <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(f);
}

}  // namespace engine
