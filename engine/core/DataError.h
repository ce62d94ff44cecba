#pragma once

#include <string>

namespace engine {

// A fault in a data file, found after parsing: `pointer` is the JSON pointer of
// the offending field ("/states/2/clip"), which the loader turns into a line.
struct DataError {
    std::string pointer;
    std::string message;
};

}  // namespace engine
