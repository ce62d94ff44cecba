// Data files through the loader with every component's field table: the input
// is built as a scene when it has "objects", otherwise checked as a template.
// Templates it names come from the shipped assets. Every input also goes through
// what reads a scene before it is built: the background load's template pre-scan
// and the check of the buttons that --press names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/ScriptedInput.h"
#include "engine/core/DataFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "game/registerGame.h"

namespace {
// A path the input itself names (its first root and that root's first child), so
// that the walk goes past the first level; "" when the input names none.
std::string namedPath(const nlohmann::json& root) {
    if (!root.is_object()) return "";
    auto objects = root.find("objects");
    if (objects == root.end() || !objects->is_array() || objects->empty()) return "";
    const auto& first = (*objects)[0];
    if (!first.is_object()) return "";
    auto name = first.find("name");
    if (name == first.end() || !name->is_string()) return "";
    std::string path = "/" + name->get<std::string>();
    auto kids = first.find("children");
    if (kids != first.end() && kids->is_array() && !kids->empty() && (*kids)[0].is_object())
        if (auto k = (*kids)[0].find("name"); k != (*kids)[0].end() && k->is_string()) path += "/" + k->get<std::string>();
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::log::setStderrEnabled(false), engine::log::openFile(""), true);
    (void)quiet;
    std::string error;
    auto file = engine::DataFile::parse("fuzz.json", std::string(reinterpret_cast<const char*>(data), size), error);
    if (!file) return 0;
    engine::Engine engine(SHAMBLE_ASSET_DIR);
    // As in the game, which always has a store (a memory one when the disk fails).
    engine::MemoryStore store;
    engine.setStore(&store);
    game::registerGame(engine);
    const auto& root = file->root();
    (void)engine.scenes().templatesUsedBy(root);
    for (const std::string& path : {std::string("/Canvas/BtnPlay"), namedPath(root)})
        if (!path.empty()) (void)app::sceneHoldsButton(root, path, SHAMBLE_ASSET_DIR);
    if (root.is_object() && root.contains("objects")) {
        std::vector<engine::GameObject*> roots;
        engine::SceneLoader(engine).buildScene(file, roots, error);
    } else {
        engine::TemplateAsset asset("fuzz", file);
        engine::SceneLoader(engine).validate(asset, error);
    }
    return 0;
}
