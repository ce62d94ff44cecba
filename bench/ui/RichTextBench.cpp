#include <benchmark/benchmark.h>

#include <string>

#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"

using namespace engine::ui;

namespace {

// A unit's name label, as the horde's name tags carry them.
void BM_ParseNameTag(benchmark::State& state) {
    const std::string name = "Malcolm<color=#81C194FF><size=10>'s Zombie</size></color>";
    for (auto _ : state) benchmark::DoNotOptimize(parseRichText(name, Color{}, 20));
}
BENCHMARK(BM_ParseNameTag);

std::string paragraph(int words) {
    std::string s;
    for (int i = 0; i < words; ++i)
        s += i % 7 == 3 ? "<color=#FF8000>horde</color> " : i % 11 == 5 ? "<size=30>RUN</size> " : "zombie ";
    return s;
}

// Cost per word should stay flat as the text grows.
void BM_ParseAndLayout(benchmark::State& state) {
    const std::string text = paragraph(static_cast<int>(state.range(0)));
    MonospaceMetrics metrics;
    for (auto _ : state) {
        auto runs = parseRichText(text, Color{}, 20);
        benchmark::DoNotOptimize(layoutText(runs, metrics, 400, Align::Center));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseAndLayout)->Arg(16)->Arg(256)->Arg(4096);

}  // namespace
