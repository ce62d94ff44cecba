#pragma once

#include <string>

namespace engine {

// The values a numeric designer field may take, both ends included. Declared with
// the field, so the loader, its errors and the documentation share one bound.
// Tables and vectors take it for each of their numbers.
struct FieldRange {
    double lo = 0, hi = 0;
    bool contains(double v) const { return v >= lo && v <= hi; }
    // "a whole number from 0 to 500", "a number from 0.05 to 3600".
    std::string describe(bool whole) const;
};

// A bound as a designer reads it: 3600, 0.05, -1e+06.
std::string formatBound(double v);

}  // namespace engine
