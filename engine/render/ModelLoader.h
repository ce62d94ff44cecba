#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/DataError.h"
#include "engine/render/ModelAsset.h"

namespace engine::render {

// Reads the model format described in ModelAsset.h. On a fault returns null and
// sets `error`, whose pointer names the field ("/parts/2/indices").
std::shared_ptr<const ModelAsset> parseModel(const nlohmann::json& json, const std::string& name,
                                             engine::DataError& error);

// The inverse of parseModel; numbers are rounded to 4 decimals (0.1 mm) to keep
// the committed files small and their diffs readable.
nlohmann::json modelToJson(const ModelAsset& model);

}  // namespace engine::render
