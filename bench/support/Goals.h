#pragma once

#include <string>

// Figures that benchmarks hand over for the summary printed after the run.
namespace bench {

void recordFigure(const std::string& key, double value);
// The median of every value recorded under `key`; negative when none was.
double figure(const std::string& key);

// State that benchmarks keep between runs (a level played on from one benchmark to the
// next) is ended by `end`, which leaves its last figures: before the summary, and when a
// benchmark that makes an engine of its own calls endSessions(), so that one engine is
// alive at a time.
void addSessionEnd(void (*end)());
void endSessions();

}  // namespace bench
