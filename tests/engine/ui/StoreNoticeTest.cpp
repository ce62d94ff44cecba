#include <gtest/gtest.h>

#include "RecordingPainter.h"
#include "UiTestScene.h"
#include "engine/store/ProgressStore.h"

using namespace engine;
using namespace engine::ui;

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
    {
        RecordingPainter painter;
        drawUi(s.e, painter);
        auto bands = painter.of(RecordingPainter::Kind::Fill);
        ASSERT_EQ(bands.size(), 1u);
        EXPECT_EQ(bands[0]->rect.y, 0);  // along the top edge, where no panel's buttons are
        EXPECT_GT(bands[0]->rect.h, 0);
    }
    store.setUnsavedNotice("");
    EXPECT_EQ(drawn(), "");
}
