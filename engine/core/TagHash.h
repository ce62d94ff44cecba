#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace engine {

// Lets maps keyed by a tag be searched with a string_view: no string built per search.
struct TagHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view tag) const { return std::hash<std::string_view>{}(tag); }
};

}  // namespace engine
