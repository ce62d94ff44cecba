#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

// Walks along x at a steady speed, moving on every n-th frame by what those frames
// covered: game code at the frame rate (n = 1), the crowd at its slower one (n = 2).
class Walker : public Component {
public:
    static constexpr float kSpeed = 6;
    int framesPerMove = 1;
    void update() override {
        waited_ += deltaTime();
        if (++frames_ % framesPerMove != 0) return;
        gameObject().setPosition(gameObject().position() + Vec3{kSpeed * waited_, 0, 0});
        waited_ = 0;
    }

private:
    int frames_ = 0;
    float waited_ = 0;
};

// Counts the frames that saw a key go down.
class KeyCounter : public Component {
public:
    int seen = 0;
    void update() override { seen += keyDown(Key::Space) ? 1 : 0; }
};

struct Registered {
    Registered() {
        ComponentType::registerAs<Walker>("FrameRateWalker");
        ComponentType::registerAs<KeyCounter>("FrameRateKeyCounter");
    }
};
const Registered registered;

}  // namespace

// The simulation's frames come at their own rate whatever the display does; drawing
// blends between them, so a steady walk is drawn advancing by the same amount every
// displayed frame, with no stalls or jumps at 30, 60, 120 or 144 frames a second.
TEST(FrameRate, SteadyMotionIsDrawnSmoothAtEveryDisplayRate) {
    struct Case {
        int framesPerMove;
        float displayDt;
    };
    const Case cases[] = {{1, 1.0f / 30}, {1, 1.0f / 60}, {1, 1.0f / 120}, {1, 1.0f / 144},
                          {2, 1.0f / 30}, {2, 1.0f / 60}, {2, 1.0f / 120}, {2, 1.0f / 144}};
    for (const Case& c : cases) {
        SCOPED_TRACE("moves every " + std::to_string(c.framesPerMove) + " frames, drawn every " +
                     std::to_string(c.displayDt) + " s");
        Engine e;
        GameObject& o = e.createObject("walker");
        o.addComponent<Walker>().framesPerMove = c.framesPerMove;
        std::vector<float> drawn;
        for (int i = 0; i < static_cast<int>(1.5f / c.displayDt); ++i) {
            e.tick(c.displayDt);
            drawn.push_back(e.drawnPosition(o).x);
        }
        // Past the first few frames, which have no move yet to blend from.
        const float step = Walker::kSpeed * c.displayDt;
        for (size_t i = drawn.size() / 4; i + 1 < drawn.size(); ++i)
            ASSERT_NEAR(drawn[i + 1] - drawn[i], step, step * 0.01f) << "at displayed frame " << i;
        // Never ahead of the simulation, and at most the longest step behind it.
        EXPECT_LE(drawn.back(), o.position().x + 1e-4f);
        EXPECT_GE(drawn.back(), o.position().x - Walker::kSpeed * kFrameStep * 2 - 1e-4f);
    }
}

TEST(FrameRate, StillNewAndJumpingObjectsAreDrawnWhereTheyStand) {
    Engine e;
    GameObject& still = e.createObject("still");
    still.setPosition({1, 2, 3});
    GameObject& jumper = e.createObject("jumper");
    for (int i = 0; i < 5; ++i) {
        e.tick(1.0f / 144);
        (void)e.drawnPosition(still);
        (void)e.drawnPosition(jumper);
    }
    e.tick(kFrameStep * 0.5f);
    EXPECT_EQ(e.drawnPosition(still), (Vec3{1, 2, 3}));
    // Made since the last frame: nothing to blend from.
    GameObject& made = e.createObject("made");
    made.setPosition({5, 0, 0});
    EXPECT_EQ(e.drawnPosition(made), (Vec3{5, 0, 0}));
    // Moved between frames (by a tool, a test, a load): drawn as it stands.
    still.setPosition({1, 2, 4});
    EXPECT_EQ(e.drawnPosition(still), (Vec3{1, 2, 4}));
    // Moved farther in a frame than anything walks: a jump, not a slide.
    e.tick(kFrameStep);
    jumper.setPosition({50, 0, 0});
    e.tick(kFrameStep);
    EXPECT_EQ(e.drawnPosition(jumper), (Vec3{50, 0, 0}));
    // A removed object's slot taken by a new one: the new one is not drawn from the old place.
    e.remove(made);
    e.tick(kFrameStep);
    GameObject& next = e.createObject("next");
    next.setPosition({-1, 0, 0});
    (void)e.drawnPosition(next);
    e.tick(kFrameStep);
    EXPECT_EQ(e.drawnPosition(next), (Vec3{-1, 0, 0}));
}

// A press reaches exactly one simulation frame, whether the display runs several frames
// between two of the simulation's or several of the simulation's in one of its own.
TEST(FrameRate, APressReachesExactlyOneFrameAtEveryDisplayRate) {
    for (float dt : {1.0f / 30, 1.0f / 60, 1.0f / 144, 0.2f}) {
        SCOPED_TRACE(dt);
        Engine e;
        auto& counter = e.createObject("keys").addComponent<KeyCounter>();
        e.tick(dt);
        e.input().press(Key::Space);
        e.input().release(Key::Space);
        for (int i = 0; i < 20; ++i) e.tick(dt);
        EXPECT_EQ(counter.seen, 1);
    }
}

// The same wall time is the same number of frames, and so the same game clock, in
// whatever slices the display hands it over.
TEST(FrameRate, TheSameWallTimeRunsTheSameFramesAtEveryDisplayRate) {
    auto run = [](float dt, int ticks) {
        Engine e;
        for (int i = 0; i < ticks; ++i) e.tick(dt);
        return std::pair{e.time().frameCount, e.time().fixedStepCount};
    };
    const auto at60 = run(1.0f / 60, 600);
    EXPECT_EQ(at60.first, 600u);
    EXPECT_EQ(at60.second, 500u);
    EXPECT_EQ(run(1.0f / 30, 300), at60);
    // 1/144 is not a whole number of frames: the 600th falls due on the next tick at worst.
    const auto at144 = run(1.0f / 144, 1440);
    EXPECT_GE(at144.first, 599u);
    EXPECT_LE(at144.first, 600u);
}
