// Model files; a model that parses must write back to JSON that parses again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/render/ModelLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    engine::DataError error;
    auto model = engine::render::parseModel(json, "fuzz", error);
    if (!model) return 0;
    engine::DataError again;
    if (!engine::render::parseModel(engine::render::modelToJson(*model), "fuzz", again)) std::abort();
    return 0;
}
