#pragma once

#include <string>

// Figures that benchmarks hand over for the summary printed after the run.
namespace bench {

void recordFigure(const std::string& key, double value);
// The median of every value recorded under `key`; negative when none was.
double figure(const std::string& key);

}  // namespace bench
