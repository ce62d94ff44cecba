// The tick's stage times go to the stage that spent them, add up to no more than the
// ticks took, and fixed steps run outside a tick add nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/TickTimes.h"

using namespace engine;

namespace {

constexpr auto kNap = std::chrono::milliseconds(20);
constexpr double kNapMs = 20;

class Sleeper : public Component {
public:
    int fixedSteps = 0;
    void fixedUpdate() override {
        ++fixedSteps;
        std::this_thread::sleep_for(kNap);
    }
    void lateUpdate() override { std::this_thread::sleep_for(kNap); }
};

}  // namespace

TEST(TickTimes, EachStageGetsItsOwnTimeAndTheStagesAddUpToTheTicks) {
    Engine e;
    Sleeper& s = e.createObject("sleeper").addComponent<Sleeper>();
    int afterSteps = 0;
    e.addSystem(Stage::AfterFixedStep, [&afterSteps] {
        ++afterSteps;
        std::this_thread::sleep_for(kNap);
    });
    TickTimes times;
    e.setTickTimes(&times);
    constexpr int kTicks = 5;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTicks; ++i) e.tick(1.0f / 30);  // two fixed steps a tick at 60 Hz
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(times.ticks(), kTicks);
    ASSERT_GT(s.fixedSteps, 0);
    ASSERT_EQ(afterSteps, s.fixedSteps);

    double sum = 0;
    for (int k = 0; k < TickTimes::kStages; ++k) sum += times.milliseconds(static_cast<TickTimes::Stage>(k));
    EXPECT_LE(sum, wallMs);
    // Each sleeping stage holds its own naps and none of another's: the bounds are half
    // the naps apart, far more than a nap can overrun.
    const struct {
        TickTimes::Stage stage;
        int naps;
    } sleepers[] = {{TickTimes::FixedUpdate, s.fixedSteps}, {TickTimes::AfterFixedStep, afterSteps},
                    {TickTimes::LateUpdate, kTicks}};
    for (const auto& c : sleepers) {
        SCOPED_TRACE(TickTimes::name(c.stage));
        EXPECT_GE(times.milliseconds(c.stage), kNapMs * c.naps);
        EXPECT_LT(times.milliseconds(c.stage), kNapMs * c.naps * 1.5);
    }
    EXPECT_LT(times.milliseconds(TickTimes::Update), kNapMs);

    // A fixed step on its own is not a tick, and a counter handed back is left alone.
    const double fixedBefore = times.milliseconds(TickTimes::FixedUpdate);
    e.fixedStep();
    e.setTickTimes(nullptr);
    e.tick(1.0f / 30);
    EXPECT_EQ(times.ticks(), kTicks);
    EXPECT_EQ(times.milliseconds(TickTimes::FixedUpdate), fixedBefore);
}
