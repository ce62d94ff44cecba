#pragma once

#include <charconv>
#include <cmath>
#include <concepts>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/core/ParseNumber.h"

namespace app {

// Reads a command-line number as the type it is used as and checks it against
// [min, max] after the conversion, so a value that only rounds into range (a
// frame time of 1e-300 that becomes 0 as a float) or is not finite is refused.
// On failure `error` reads "OPTION: expected ... from MIN to MAX, got 'TEXT'".
template <typename T>
bool parseNumberArg(std::string_view option, std::string_view text, T min, T max, T& out, std::string& error) {
    const char* first = text.data();
    const char* last = first + text.size();
    bool ok = first != last;
    T value{};
    if constexpr (std::floating_point<T>) {
        double wide = 0;
        ok = ok && engine::parseReal(text, wide) && std::isfinite(wide) && wide >= static_cast<double>(min) &&
             wide <= static_cast<double>(max);
        if (ok) value = static_cast<T>(wide);
        ok = ok && value >= min && value <= max;
    } else {
        auto [end, ec] = std::from_chars(first, last, value);
        ok = ok && ec == std::errc() && end == last && value >= min && value <= max;
    }
    if (ok) {
        out = value;
        return true;
    }
    std::ostringstream why;
    why << option << ": expected " << (std::floating_point<T> ? "a number" : "a whole number") << " from " << min
        << " to " << max << ", got '" << text << "'";
    error = why.str();
    return false;
}

}  // namespace app
