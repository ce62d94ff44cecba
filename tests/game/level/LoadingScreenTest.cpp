#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/store/ProgressStore.h"
#include "game/level/FirstScene.h"
#include "support/GameWorld.h"

namespace {

// Looks at the loading screen between its routine and the scene step of each frame,
// and can hold the load at "loaded, not yet active" to show the 0.9 rule.
class LoadProbe : public engine::Component {
public:
    bool hold = true;
    std::vector<float> percents, progresses;
    void lateUpdate() override {
        engine::GameObject* o = find("Loader");
        FirstScene* fs = o ? o->getComponent<FirstScene>() : nullptr;
        if (!fs || !fs->async) return;
        percents.push_back(fs->percent);
        progresses.push_back(fs->async->progress());
        if (hold) fs->async->allowSceneActivation = false;
    }
};
// The comma expression registers the type during static initialization and yields true. The test
// asserts the flag before it adds the component.
const bool probeRegistered = (engine::ComponentType::registerAs<LoadProbe>("LoadProbe"), true);

// A loading scene and a next scene with nineteen templates to load, one per frame:
// the progress reported steps by 0.045, so one check lands between 0.85 and 0.9.
struct BootWorld : GameWorld {
    engine::MemoryStore store;
    BootWorld() {
        engine.setStore(&store);
        std::string list;
        for (int i = 0; i < 19; ++i) {
            assets.resource("t" + std::to_string(i), R"({"name": "T"})");
            list += std::string(i ? ", " : "") + R"({"template": "t)" + std::to_string(i) + R"("})";
        }
        assets.scene("menu", R"({"objects": [{"name": "MenuMarker"}, )" + list + "]}");
        engine.scenes().setBuildList({"loading", "menu"});
    }
    bool boot() {
        return load("loading", R"({"objects": [
            {"name": "Loader", "components": [{"type": "FirstScene", "progressImage": "/Canvas/Bar"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
              {"name": "Bar", "components": [{"type": "UiRect"}, {"type": "Image", "fillMethod": "Horizontal"}]}]}]})");
    }
    FirstScene* loader() {
        engine::GameObject* o = engine.find("Loader");
        return o ? o->getComponent<FirstScene>() : nullptr;
    }
};

}  // namespace

TEST(LoadingScreen, MenuIndexIsWrittenZeroAtEveryBoot) {
    // Starting from 5 shows that an old value is overwritten, and starting from 0 that the boot
    // leaves it at 0.
    for (int before : {5, 0}) {
        BootWorld w;
        w.store.setInt("menuIndex", before);
        ASSERT_TRUE(w.boot()) << w.lastError;
        w.frames(1);
        EXPECT_TRUE(w.store.has("menuIndex"));
        EXPECT_EQ(w.store.getInt("menuIndex"), 0);
    }
}

TEST(LoadingScreen, TheBarFollowsTheLoadAndIsFullOnceOnlyActivationIsLeft) {
    ASSERT_TRUE(probeRegistered);
    BootWorld w;
    engine::GameObject& probeObject = w.engine.createObject("Probe");
    w.engine.keepAlive(probeObject);
    LoadProbe& probe = probeObject.addComponent<LoadProbe>();
    ASSERT_TRUE(w.boot()) << w.lastError;
    // The routine waits 0.1 s first, timed here in frames of a millisecond.
    int frames = 0;
    while (w.loader()->async == nullptr && frames < 1000) {
        EXPECT_EQ(w.loader()->percent, 0);
        w.frames(1, 0.001f);
        ++frames;
    }
    EXPECT_NEAR(frames, 100, 1);
    w.frames(30);
    ASSERT_GE(probe.percents.size(), 20u);
    // One check falls on a progress just below 0.9: the bar shows it as it is.
    EXPECT_EQ(std::count_if(probe.progresses.begin(), probe.progresses.end(),
                            [](float p) { return p > 0.85f && p < 0.9f; }),
              1);
    // Each frame the bar shows the progress the load reports at that frame's check.
    for (size_t i = 0; i < probe.percents.size(); ++i) {
        const float p = probe.progresses[i];
        EXPECT_FLOAT_EQ(probe.percents[i], p < 0.9f ? p : p / 0.9f) << "frame " << i;
        if (i) {
            EXPECT_GE(probe.percents[i], probe.percents[i - 1]);
        }
    }
    EXPECT_LT(probe.percents[1], 0.5f);
    EXPECT_FLOAT_EQ(probe.progresses.back(), 0.9f);
    EXPECT_FLOAT_EQ(probe.percents.back(), 1.0f) << "full once only activation is left";
    EXPECT_NE(w.loader(), nullptr);
    probe.hold = false;
    w.frames(1);
    EXPECT_EQ(w.loader(), nullptr) << "the next scene replaced the loading scene";
    EXPECT_NE(w.engine.find("MenuMarker"), nullptr);
}
