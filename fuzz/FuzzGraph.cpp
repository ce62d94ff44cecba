// Animation graph files.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimGraph.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The last argument turns exceptions off: malformed input comes back discarded, and only
    // well-formed JSON reaches parseGraph.
    auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    engine::DataError error;
    engine::anim::parseGraph(json, error);
    return 0;
}
