#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/DataFile.h"
#include "engine/core/Fields.h"

namespace engine {

class Engine;
struct PreparedTemplate;

// Where an object's data came from: kept so that live objects can be copied.
// The position in the file is the enclosing object's position plus a step, so
// that deep trees cost memory in proportion to their objects, not their depth.
struct ObjectSource {
    std::shared_ptr<const DataFile> file;
    const nlohmann::json* node = nullptr;
    std::shared_ptr<const ObjectSource> up;  // the enclosing object in the same file, or null
    std::string step;                        // the pointer below `up` (the whole pointer without one)
    std::size_t length = 0;                  // of the whole pointer

    std::string pointer() const;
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
    // What was read for a loaded template when it loaded, or null if it is not the loaded one for its path.
    const PreparedTemplate* prepared(const TemplateAsset& t) const { return preparedShared(t).get(); }
    std::shared_ptr<const PreparedTemplate> preparedShared(const TemplateAsset& t) const;
    // The templates being read, outermost first: one loaded while another is read nests in it.
    std::vector<std::string>& reading() { return reading_; }
    // The loaded template for a path, without loading it.
    Template cached(std::string_view path) const;
    void clear() {
        prepared_.clear();
        cache_.clear();
        failed_.clear();
    }
    // Resource paths are relative names: no "..", no leading '/', no backslashes.
    static bool validPath(std::string_view path);

private:
    Template loadFresh(const std::string& key, std::string& error);

    Engine& engine_;
    std::unordered_map<std::string, std::shared_ptr<const TemplateAsset>> cache_;
    // Templates that failed, with why: asked for again they fail at once, and
    // the logging form logs each only once rather than at every spawn.
    struct Failure {
        std::string error;
        bool logged = false;
    };
    std::unordered_map<std::string, Failure> failed_;
    // By asset, for the assets in cache_ (which keeps them alive, so no address is reused).
    std::unordered_map<const TemplateAsset*, std::shared_ptr<const PreparedTemplate>> prepared_;
    std::vector<std::string> reading_;
};

}  // namespace engine
