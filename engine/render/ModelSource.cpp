/*
 * Loads a model file into a ModelAsset and keeps the replaceable loader function that callers
 * fetch with modelLoader.
 */
#include "engine/render/ModelSource.h"

#include <filesystem>

#include "engine/core/DataFile.h"
#include "engine/render/ModelLoader.h"

namespace engine::render {

namespace {
ModelLoadFunction gLoader = &readModelFile;
}  // namespace

bool readModelFile(const std::string& file, ModelAsset& out, std::string& error) {
    auto data = DataFile::load(file, error);
    if (!data) return false;
    std::string name = std::filesystem::path(file).stem().string();
    DataError fault;
    auto model = parseModel(data->root(), name, fault);
    if (!model) {
        // parseModel knows only the field at fault, so the loaded DataFile turns that into the
        // full message.
        error = data->describe(fault.pointer, fault.message);
        return false;
    }
    // out is written only once everything has parsed, so a failed load leaves it as it was.
    out = *model;
    return true;
}

void setModelLoader(ModelLoadFunction f) { gLoader = f ? f : &readModelFile; }
ModelLoadFunction modelLoader() { return gLoader; }

}  // namespace engine::render
