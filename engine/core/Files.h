#pragma once

#include <string>

namespace engine {

// Whether `path` names a regular file. Names come from data, so a name the system
// refuses (too long, not a folder on the way) is no file rather than an exception.
bool isRegularFile(const std::string& path) noexcept;
// The same for a folder.
bool isDirectory(const std::string& path) noexcept;

}  // namespace engine
