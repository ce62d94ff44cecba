#include "engine/core/Resources.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

namespace engine {

bool Resources::validPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view part = path.substr(i, j - i);
        if (part.empty() || part == "." || part == "..") return false;
        i = j + 1;
    }
    return true;
}

std::string Resources::fileFor(std::string_view path) const {
    return engine_.assetRoot() + "/resources/" + std::string(path) + ".json";
}

bool Resources::exists(std::string_view path) const {
    return validPath(path) && std::filesystem::is_regular_file(fileFor(path));
}

Template Resources::load(std::string_view path) {
    std::string error;
    Template t = load(path, error);
    if (!t) log::error(error);
    return t;
}

Template Resources::load(std::string_view path, std::string& error) {
    std::string key(path);
    if (auto it = cache_.find(key); it != cache_.end()) return {it->second, key};
    if (!validPath(path)) {
        error = "'" + key + "' is not a resource path";
        return {};
    }
    std::string file = fileFor(path);
    if (!std::filesystem::is_regular_file(file)) {
        error = "no resource '" + key + "' (" + file + ")";
        return {};
    }
    auto data = DataFile::load(file, error);
    if (!data) return {};
    auto asset = std::make_shared<const TemplateAsset>(key, data);
    // In the cache before the check, so that a template that names itself resolves.
    cache_[key] = asset;
    if (!SceneLoader(engine_).validate(*asset, error)) {
        cache_.erase(key);
        return {};
    }
    return {asset, key};
}

}  // namespace engine
