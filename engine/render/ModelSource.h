#pragma once

#include <string>

#include "engine/render/ModelAsset.h"

namespace engine::render {

// Reads assets/models/<name>.json into a model; false with "file:line: field: message".
// The renderer loads through this hook so that the game's model loader can take over.
using ModelLoadFunction = bool (*)(const std::string& file, ModelAsset& out, std::string& error);

// Reads the format described in ModelAsset.h with parseModel (ModelLoader.h).
bool readModelFile(const std::string& file, ModelAsset& out, std::string& error);
// Null restores readModelFile.
void setModelLoader(ModelLoadFunction f);
ModelLoadFunction modelLoader();

}  // namespace engine::render
