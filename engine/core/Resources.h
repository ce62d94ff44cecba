#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/DataFile.h"
#include "engine/core/Fields.h"

namespace engine {

class Engine;

// Where an object's data came from: kept so that live objects can be copied.
struct ObjectSource {
    std::shared_ptr<const DataFile> file;
    const nlohmann::json* node = nullptr;
    std::string pointer;
};

// A stored template: one object tree in assets/resources/<path>.json.
class TemplateAsset {
public:
    TemplateAsset(std::string path, std::shared_ptr<const DataFile> file) : path_(std::move(path)), file_(std::move(file)) {}
    const std::string& path() const { return path_; }
    const DataFile& file() const { return *file_; }
    const std::shared_ptr<const DataFile>& fileShared() const { return file_; }

private:
    std::string path_;
    std::shared_ptr<const DataFile> file_;
};

// Templates by resource path, loaded once and checked when loaded.
class Resources {
public:
    explicit Resources(Engine& engine) : engine_(engine) {}

    // The template, or an empty one with the reason logged as an error.
    Template load(std::string_view path);
    Template load(std::string_view path, std::string& error);
    bool exists(std::string_view path) const;
    std::string fileFor(std::string_view path) const;
    void clear() { cache_.clear(); }
    // Resource paths are relative names: no "..", no leading '/', no backslashes.
    static bool validPath(std::string_view path);

private:
    Engine& engine_;
    std::unordered_map<std::string, std::shared_ptr<const TemplateAsset>> cache_;
};

}  // namespace engine
