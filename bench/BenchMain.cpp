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

namespace {
std::vector<void (*)()>& sessionEnds() {
    static std::vector<void (*)()> e;
    return e;
}
}  // namespace

void addSessionEnd(void (*end)()) { sessionEnds().push_back(end); }
void endSessions() {
    for (auto end : sessionEnds()) end();
}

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

void goal(const char* name, const char* what, double value, double limit, const char* unit, bool atLeast = false) {
    if (value < 0) {
        std::printf("%-5s %-66s not measured in this run\n", name, what);
        return;
    }
    const bool met = atLeast ? value >= limit : value <= limit;
    std::printf("%-5s %-66s %8.3f%s (goal %s %.2f%s) %s\n", name, what, value, unit, atLeast ? ">=" : "<=", limit,
                unit, met ? "met" : "NOT MET");
}

void note(const char* name, const char* what, double value, const char* unit, const std::string& beside) {
    if (value < 0) {
        std::printf("%-5s %-66s not measured in this run\n", name, what);
        return;
    }
    std::printf("%-5s %-66s %8.3f%s %s\n", name, what, value, unit, beside.c_str());
}

std::string loads(double a, double b) {
    char text[96];
    std::snprintf(text, sizeof text, "(load average %.1f on one worker, %.1f on four)", a, b);
    return text;
}

// Passes a missing figure on as -1 and also avoids dividing by zero: 3.0 over 2.5 gives 1.2, but
// 3.0 over -1 gives -1.
double ratio(double a, double b) { return a < 0 || b <= 0 ? -1 : a / b; }

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::endSessions();
    using bench::figure;
    using bench::ratio;
    std::printf("\nGoals (medians over repetitions; %d workers by default, %u cores)\n", engine::workerCount(),
                std::thread::hardware_concurrency());
    bench::goal("P1", "level frame / bare crowd following it, 4,000 units, 1 worker", figure("frame_vs_bare/4000/1"),
                0.8, "x");
    bench::goal("P1w4", "level frame on 4 workers / bare crowd following it, 4,000 units",
                figure("frame_vs_bare/4000/4"), 0.45, "x");
    bench::note("scale", "thread scaling, 4,000 units: frame on 1 worker / on 4",
                ratio(figure("frame_ms/4000/1"), figure("frame_ms/4000/4")), "x",
                bench::loads(figure("load/4000/1"), figure("load/4000/4")));
    bench::goal("P2", "us per unit at 16,000 / at 500, 1 worker",
                ratio(figure("us_per_unit/16000/1"), figure("us_per_unit/500/1")), 1.3, "x");
    bench::note("P2w4", "us per unit at 16,000 / at 500, 4 workers",
                ratio(figure("us_per_unit/16000/4"), figure("us_per_unit/500/4")), "x", "");
    bench::goal("P2u", "units never placed at 16,000", figure("unplaced/16000"), 0, "");
    bench::goal("CPU", "CPU per game second, level 1, default workers / 1 worker",
                ratio(figure("cpu_per_game_second/0"), figure("cpu_per_game_second/1")), 1.2, "x");
    bench::goal("P3", "draw calls, real level, 4,000 units", figure("draw_calls/4000"), 64, "");
    bench::goal("P4", "renderer CPU per drawn unit, real level, 4,000 units", figure("us_per_drawn_unit/4000"), 1,
                "us");
    bench::goal("index", "physics step, 8,000 colliders: scan / nearest-object index",
                figure("linear_over_indexed/8000"), 20, "x", true);
    return 0;
}
