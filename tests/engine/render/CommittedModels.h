#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "engine/render/ModelLoader.h"

// Reads assets/models/<name>.json from the source tree; null (with a test
// failure) when it is missing or does not parse.
inline std::shared_ptr<const engine::render::ModelAsset> committedModel(const std::string& name) {
    std::string path = std::string(SHAMBLE_SOURCE_DIR) + "/assets/models/" + name + ".json";
    std::ifstream in(path);
    if (!in) {
        ADD_FAILURE() << "missing " << path;
        return nullptr;
    }
    nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded()) {
        ADD_FAILURE() << path << " is not JSON";
        return nullptr;
    }
    engine::DataError error;
    auto model = engine::render::parseModel(json, name, error);
    if (!model) ADD_FAILURE() << path << ": " << error.pointer << ": " << error.message;
    return model;
}
