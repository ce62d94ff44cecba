// Data files through the loader with every component's field table: the input
// is built as a scene when it has "objects", otherwise checked as a template.
// Templates it names come from the shipped assets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/DataFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "game/registerGame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::log::setStderrEnabled(false), engine::log::openFile(""), true);
    (void)quiet;
    std::string error;
    auto file = engine::DataFile::parse("fuzz.json", std::string(reinterpret_cast<const char*>(data), size), error);
    if (!file) return 0;
    engine::Engine engine(SHAMBLE_ASSET_DIR);
    game::registerGame(engine);
    const auto& root = file->root();
    if (root.is_object() && root.contains("objects")) {
        std::vector<engine::GameObject*> roots;
        engine::SceneLoader(engine).buildScene(file, roots, error);
    } else {
        engine::TemplateAsset asset("fuzz", file);
        engine::SceneLoader(engine).validate(asset, error);
    }
    return 0;
}
