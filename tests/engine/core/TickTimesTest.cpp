// The tick's stage times go to the stage that spent them, add up to what the ticks
// took, and fixed steps run outside a tick add nothing. The stages "nap" on a clock of
// the test's own, so the figures are exact whatever else the machine is doing.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/TickTimes.h"

using namespace engine;

namespace {

constexpr auto kNap = std::chrono::milliseconds(20);
constexpr double kNapMs = 20;

TickTimes::Clock::time_point gNow{};
TickTimes::Clock::time_point fakeNow() { return gNow; }
void nap() { gNow += kNap; }

class Sleeper : public Component {
public:
    int fixedSteps = 0;
    void fixedUpdate() override {
        ++fixedSteps;
        nap();
    }
    void lateUpdate() override { nap(); }
};

}  // namespace

TEST(TickTimes, EachStageGetsItsOwnTimeAndTheStagesAddUpToTheTicks) {
    Engine e;
    Sleeper& s = e.createObject("sleeper").addComponent<Sleeper>();
    int afterSteps = 0;
    e.addSystem(Stage::AfterFixedStep, [&afterSteps] {
        ++afterSteps;
        nap();
    });
    TickTimes times(&fakeNow);
    e.setTickTimes(&times);
    constexpr int kTicks = 5;
    const auto start = gNow;
    for (int i = 0; i < kTicks; ++i) e.tick(1.0f / 30);  // two frames a tick, fixed steps among them
    const double elapsedMs = std::chrono::duration<double, std::milli>(gNow - start).count();
    constexpr int kFrames = 2 * kTicks;
    ASSERT_EQ(times.ticks(), kFrames);
    ASSERT_GT(s.fixedSteps, 0);
    ASSERT_EQ(afterSteps, s.fixedSteps);

    double sum = 0;
    for (int k = 0; k < TickTimes::kStages; ++k) sum += times.milliseconds(static_cast<TickTimes::Stage>(k));
    EXPECT_DOUBLE_EQ(sum, elapsedMs);
    // Each napping stage holds its own naps and none of another's; the others hold nothing.
    int naps[TickTimes::kStages] = {};
    naps[TickTimes::FixedUpdate] = s.fixedSteps;
    naps[TickTimes::AfterFixedStep] = afterSteps;
    naps[TickTimes::LateUpdate] = kFrames;
    for (int k = 0; k < TickTimes::kStages; ++k) {
        const auto stage = static_cast<TickTimes::Stage>(k);
        SCOPED_TRACE(TickTimes::name(stage));
        EXPECT_DOUBLE_EQ(times.milliseconds(stage), kNapMs * naps[k]);
    }

    // A fixed step on its own is not a tick, and a counter handed back is left alone.
    const double fixedBefore = times.milliseconds(TickTimes::FixedUpdate);
    e.fixedStep();
    e.setTickTimes(nullptr);
    e.tick(1.0f / 30);
    EXPECT_EQ(times.ticks(), kFrames);
    EXPECT_EQ(times.milliseconds(TickTimes::FixedUpdate), fixedBefore);
}
