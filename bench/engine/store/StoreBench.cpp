#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/store/ProgressStore.h"

namespace {

struct BenchDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("shamble-store-bench-" + std::to_string(getpid()));
    ~BenchDir() { std::filesystem::remove_all(path); }
};

// Reads are what the game does every frame; they must not touch the file.
void BM_SqliteGetInt(benchmark::State& state) {
    BenchDir dir;
    auto store = engine::openProgressStore(dir.path.string());
    for (int i = 0; i < 64; ++i) store->setInt("zombieLifeLevel" + std::to_string(i), i);
    int sum = 0;
    for (auto _ : state) {
        sum += store->getInt("zombieLifeLevel17");
        sum += store->getInt("absent");
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_SqliteGetInt);

// A changed value: one transaction with a full sync.
void BM_SqliteSetIntChanged(benchmark::State& state) {
    BenchDir dir;
    auto store = engine::openProgressStore(dir.path.string());
    int value = 0;
    for (auto _ : state) store->setInt("coin", ++value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetIntChanged)->Unit(benchmark::kMicrosecond);

// The same value again: skipped without a sync.
void BM_SqliteSetIntUnchanged(benchmark::State& state) {
    BenchDir dir;
    auto store = engine::openProgressStore(dir.path.string());
    store->setInt("coin", 5);
    for (auto _ : state) store->setInt("coin", 5);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetIntUnchanged);

}  // namespace
