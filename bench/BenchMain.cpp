// Runs the selected benchmarks, then prints the performance goals from the figures
// this run measured (goals whose benchmarks were filtered out say so).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>
#include <string>
#include <vector>

#include "engine/core/Workers.h"
#include "support/Goals.h"

namespace bench {

namespace {
// The map is built on the first call, so a figure can be recorded at any point in the run. Each
// key keeps every value recorded for it, in order.
std::map<std::string, std::vector<double>>& figures() {
    static std::map<std::string, std::vector<double>> f;
    return f;
}
}  // namespace

void recordFigure(const std::string& key, double value) { figures()[key].push_back(value); }

// Returns -1 for a key with no values, which goal() and ratio() read as not measured. Sorting a
// copy leaves the recorded order alone. An even count gives the upper middle value: 1, 2, 3, 4
// yields 3.
double figure(const std::string& key) {
    auto it = figures().find(key);
    if (it == figures().end() || it->second.empty()) return -1;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

namespace {

// The limit itself counts as met. A miss only changes the printed word.
void goal(const char* name, const char* what, double value, double limit, const char* unit) {
    if (value < 0) {
        std::printf("%s %-62s not measured in this run\n", name, what);
        return;
    }
    std::printf("%s %-62s %8.3f%s (goal <= %.2f%s) %s\n", name, what, value, unit, limit, unit,
                value <= limit ? "met" : "NOT MET");
}

// Passes a missing figure on as -1 and also avoids dividing by zero: 3.0 over 2.5 gives 1.2, but
// 3.0 over -1 gives -1.
double ratio(double a, double b) { return a < 0 || b <= 0 ? -1 : a / b; }

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Must come before the goals below, which read what the benchmarks recorded.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using bench::figure;
    // The core count prints as 0 where the platform cannot tell.
    std::printf("\nGoals (medians over repetitions; %d workers by default, %u cores)\n", engine::workerCount(),
                std::thread::hardware_concurrency());
    bench::goal("P1", "level frame / bare crowd (game settings), 4,000 units, 4 workers",
                figure("frame_vs_bare_game/4000/4"), 0.5, "x");
    bench::goal("P1", "level frame / bare crowd (game settings), 4,000 units, 1 worker",
                figure("frame_vs_bare_game/4000/1"), 0.9, "x");
    bench::goal("P2", "us per unit at 4,000 / at 500",
                bench::ratio(figure("us_per_unit/4000"), figure("us_per_unit/500")), 1.3, "x");
    bench::goal("P3", "draw calls, real level, 4,000 units", figure("draw_calls/4000"), 64, "");
    bench::goal("P4", "renderer CPU per drawn unit, real level, 4,000 units", figure("us_per_drawn_unit/4000"), 1,
                "us");
    return 0;
}
