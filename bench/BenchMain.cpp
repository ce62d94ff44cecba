#include <benchmark/benchmark.h>

// The one main of shamble_bench; every bench/ file only registers benchmarks.
BENCHMARK_MAIN();
