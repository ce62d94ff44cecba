#include "engine/core/Files.h"

#include <filesystem>

namespace engine {

bool isRegularFile(const std::string& path) noexcept {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool isDirectory(const std::string& path) noexcept {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace engine
