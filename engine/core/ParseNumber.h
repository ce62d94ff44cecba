#pragma once

#include <charconv>
#include <string_view>

namespace engine {

// std::from_chars for float and double, whole text and finite values only, also where the standard
// library has only the integer overloads (the browser build's libc++ 13).
bool parseReal(std::string_view text, float& out, std::chars_format format = std::chars_format::general);
bool parseReal(std::string_view text, double& out, std::chars_format format = std::chars_format::general);

}  // namespace engine
