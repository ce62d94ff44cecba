#include "engine/core/Resources.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/PreparedTemplate.h"
#include "engine/core/SceneLoader.h"

namespace engine {

bool Resources::validPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    size_t i = 0;
    // Runs with i equal to the size too, so that a trailing slash is caught: in "a/" the last part
    // starts at 2 and is empty.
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
    return validPath(path) && isRegularFile(fileFor(path));
}

std::string ObjectSource::pointer() const {
    std::vector<const ObjectSource*> chain;
    // Collected from the inside out and joined in reverse: an outer step "/x" and an inner "/y"
    // give "/x/y".
    for (const ObjectSource* s = this; s; s = s->up.get()) chain.push_back(s);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) out += (*it)->step;
    return out;
}

Template Resources::load(std::string_view path) {
    std::string error;
    Template t = load(path, error);
    if (t) return t;
    // The load above has already stored this entry, so the lookup finds it with the flag that
    // earlier calls left.
    Failure& failure = failed_[std::string(path)];
    if (!failure.logged) log::error(error);
    failure.logged = true;
    return t;
}

Template Resources::load(std::string_view path, std::string& error) {
    std::string key(path);
    if (auto it = cache_.find(key); it != cache_.end()) return {it->second, key};
    // A file that appears after its path failed is not noticed until clear empties failed_.
    if (auto it = failed_.find(key); it != failed_.end()) {
        error = it->second.error;
        return {};
    }
    Template t = loadFresh(key, error);
    if (!t) failed_[key].error = error;
    return t;
}

Template Resources::cached(std::string_view path) const {
    std::string key(path);
    auto it = cache_.find(key);
    if (it == cache_.end()) return {};
    return {it->second, key};
}

std::shared_ptr<const PreparedTemplate> Resources::preparedShared(const TemplateAsset& t) const {
    auto it = prepared_.find(&t);
    return it == prepared_.end() ? nullptr : it->second;
}

Template Resources::loadFresh(const std::string& key, std::string& error) {
    std::string_view path = key;
    if (!validPath(path)) {
        error = "'" + key + "' is not a resource path";
        return {};
    }
    std::string file = fileFor(path);
    if (!isRegularFile(file)) {
        error = "no resource '" + key + "' (" + file + ")";
        return {};
    }
    auto data = DataFile::load(file, error);
    if (!data) return {};
    auto asset = std::make_shared<const TemplateAsset>(key, data);
    // In the cache before the check, so that a template that names itself resolves.
    cache_[key] = asset;
    auto prepared = SceneLoader(engine_).validate(*asset, error);
    if (!prepared) {
        cache_.erase(key);
        return {};
    }
    prepared_[asset.get()] = std::move(prepared);
    return {asset, key};
}

}  // namespace engine
