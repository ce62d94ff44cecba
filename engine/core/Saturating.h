#pragma once

#include <climits>

namespace engine {

// Progress counters (coins, levels) stop at the int limits instead of wrapping:
// a wrapped coin count would turn a rich player into a debtor.
inline int saturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT_MAX : INT_MIN;
}

}  // namespace engine
