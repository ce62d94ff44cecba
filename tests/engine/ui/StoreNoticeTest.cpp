#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "RecordingPainter.h"
#include "UiTestScene.h"
#include "engine/store/ProgressStore.h"

using namespace engine;
using namespace engine::ui;

namespace {
std::string withoutSpaces(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}
}  // namespace

// A player must see that the run is not being saved, over any scene, and only then.
TEST(StoreNotice, SaysOnScreenThatProgressWillNotBeSavedOnlyWhileItWillNot) {
    UiTestScene s;
    auto drawn = [&] {
        RecordingPainter painter;
        drawUi(s.e, painter);
        return painter.allText();
    };
    EXPECT_EQ(drawn(), "");  // an engine without a store draws nothing for it

    MemoryStore store;
    s.e.setStore(&store);
    EXPECT_EQ(drawn(), "");
    store.setUnsavedNotice("Progress will not be saved: another Shamble is using this data folder");
    EXPECT_EQ(drawn(), store.unsavedNotice());
    store.setUnsavedNotice("");
    EXPECT_EQ(drawn(), "");
}

// Along the top edge on its own dark band, each line centred, wrapped on a narrow screen.
TEST(StoreNotice, EveryLineIsCentredOnItsBandAtTheTop) {
    UiTestScene s;
    MemoryStore store;
    store.setUnsavedNotice("Progress will not be saved: the data folder cannot be written");
    s.e.setStore(&store);
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{400, 720}, Vec2{2560, 1440}, Vec2{1170, 2532}}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        RecordingPainter painter(screen);
        drawUi(s.e, painter);
        auto bands = painter.of(RecordingPainter::Kind::Fill);
        auto texts = painter.of(RecordingPainter::Kind::Text);
        ASSERT_EQ(bands.size(), 1u);
        ASSERT_EQ(texts.size(), 1u);
        const Rect band = bands[0]->rect;
        EXPECT_EQ(band.y, 0);
        EXPECT_NEAR(band.x + band.w * 0.5f, screen.x * 0.5f, 0.5f);
        EXPECT_EQ(withoutSpaces(painter.allText()), withoutSpaces(store.unsavedNotice()));
        if (screen.x < 500) {
            EXPECT_GT(texts[0]->layout.lines, 1);
        }
        // A strip along the top, upright or sideways, not a panel over the game.
        EXPECT_LT(band.h, 0.1f * std::max(screen.x, screen.y));
        EXPECT_LT(band.h, 0.15f * std::min(screen.x, screen.y));
        for (const PlacedRun& run : texts[0]->layout.runs) {
            const float left = texts[0]->origin.x + run.x, top = texts[0]->origin.y + run.y;
            EXPECT_NEAR(left + run.width * 0.5f, screen.x * 0.5f, 1.0f) << run.text;
            EXPECT_GE(left, band.x);
            EXPECT_LE(left + run.width, band.x + band.w);
            EXPECT_GE(top, band.y);
            EXPECT_LE(top + run.lineHeight, band.y + band.h);
        }
    }
}
