#include "engine/core/ParseNumber.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <version>

namespace engine {

namespace {

#if defined(__cpp_lib_to_chars)
template <typename T>
bool parse(std::string_view s, T& out, std::chars_format format) {
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, format);
    // from_chars also reads "inf" and "nan"; the browser build's fallback does not.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}
#else
// from_chars' grammar on strtod: an optional '-', digits with at most one '.', an
// exponent only in the general format; no blanks, no '+', no hex, no inf or nan.
template <typename T>
bool parse(std::string_view s, T& out, std::chars_format format) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') digits = true;
        else if (s[i] == '.' && !point) point = true;
        else break;
    }
    if (!digits) return false;
    if (i < s.size()) {
        if (format == std::chars_format::fixed || (s[i] != 'e' && s[i] != 'E')) return false;
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        if (i == s.size()) return false;
        for (; i < s.size(); ++i)
            if (s[i] < '0' || s[i] > '9') return false;
    }
    const std::string copy(s);
    char* end = nullptr;
    errno = 0;
    T v{};
    if constexpr (std::is_same_v<T, float>)
        v = std::strtof(copy.c_str(), &end);
    else
        v = std::strtod(copy.c_str(), &end);
    if (errno == ERANGE || end != copy.c_str() + copy.size()) return false;
    out = v;
    return true;
}
#endif

}  // namespace

bool parseReal(std::string_view text, float& out, std::chars_format format) { return parse(text, out, format); }
bool parseReal(std::string_view text, double& out, std::chars_format format) { return parse(text, out, format); }

}  // namespace engine
