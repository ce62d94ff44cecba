#include <benchmark/benchmark.h>

#include "support/Goals.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/UiPass.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/registerUi.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Counts calls only, so the figure is the UI pass's own cost.
class NullPainter final : public UiPainter {
public:
    void fillRect(Rect, Color) override { ++calls; }
    void image(Rect, const Texture&, Color, Vec2, Vec2) override { ++calls; }
    // Adds one per run of the layout, not one per call, so a label split by markup into two runs
    // counts as 2.
    void text(Vec2, const TextLayout& l) override { calls += l.runs.size(); }
    const FontMetrics& metrics() const override { return metrics_; }
    Vec2 screenSize() const override { return {1920, 1080}; }
    size_t calls = 0;

private:
    MonospaceMetrics metrics_;
};

// Uses world x and z directly as pixels and reports every point as visible, so no label is dropped
// for failing to project.
struct OnScreen : WorldProjector {
    bool worldToScreen(Vec3 w, Vec2& out) const override {
        out = {w.x, w.z};
        return true;
    }
};

// A HUD of N rows (panel image, label with markup, a filled bar). Arg 1 rewrites
// every label each frame (a score ticking), arg 0 leaves them: the cache's gain.
void BM_DrawHud(benchmark::State& state) {
    registerUiComponents();
    bench::endSessions();
    Engine e;
    GameObject& canvas = e.createObject("Canvas");
    canvas.addComponent<Canvas>();
    const int rows = static_cast<int>(state.range(0));
    const bool rewrite = state.range(1) != 0;
    std::vector<Text*> texts;
    for (int i = 0; i < rows; ++i) {
        GameObject& row = e.createObject("Row", &canvas);
        row.addComponent<UiRect>().anchoredPosition = {0, float(i)};
        row.addComponent<Image>().setSprite({"panel"});
        GameObject& label = e.createObject("Label", &row);
        label.addComponent<UiRect>();
        texts.push_back(&label.addComponent<Text>());
        texts.back()->setText("Kills <color=#FF0000>0</color>");
        GameObject& bar = e.createObject("Bar", &row);
        bar.addComponent<UiRect>();
        Image& fill = bar.addComponent<Image>();
        fill.setFillMethod(FillMethod::Horizontal);
        fill.setFillAmount(0.5f);
    }
    NullPainter painter;
    int frame = 0;
    std::string score;
    for (auto _ : state) {
        if (rewrite) {
            score = "Kills <color=#FF0000>" + std::to_string(++frame) + "</color>";
            for (Text* t : texts) t->setText(score);
        }
        drawUi(e, painter);
    }
    benchmark::DoNotOptimize(painter.calls);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_DrawHud)->Args({50, 0})->Args({50, 1})->Args({500, 0})->Unit(benchmark::kMicrosecond);

// World labels over N units, unchanged between frames.
void BM_DrawWorldLabels(benchmark::State& state) {
    bench::endSessions();
    Engine e;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject& o = e.createObject("Unit");
        o.setPosition({float(i % 40) * 40, 0, float(i / 40) * 20});
        o.addComponent<TextLabel3D>().setText("Malcolm<color=#81C194FF><size=10>'s Zombie</size></color>");
    }
    NullPainter painter;
    OnScreen projector;
    for (auto _ : state) drawUi(e, painter, &projector);
    benchmark::DoNotOptimize(painter.calls);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DrawWorldLabels)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
