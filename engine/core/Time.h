#pragma once

namespace engine {

inline constexpr float kFixedStep = 0.02f;
// The step of everything else the simulation runs (update, routines, navigation,
// animation, late update): one rate whatever the display does, so that a seed plays
// the same game at 30, 60 or 144 frames a second and drawing blends between steps.
inline constexpr float kFrameStep = 1.0f / 60;
// The longest frame the clocks advance by: a longer wall time is a hitch, not game time.
inline constexpr float kMaxFrameDt = 0.25f;

struct FrameTiming {
    float frameDt = 0;   // scaled frame time
    int fixedSteps = 0;  // fixed steps due this frame
};

// Turns a frame's wall time into the scaled frame time and the number of fixed
// steps due. A long hitch is clamped so that a stall never turns into a burst of
// hundreds of fixed steps; a speed factor of 0 runs none.
inline FrameTiming advanceFrame(float wallDt, float timeScale, double& accumulator,
                                float fixedStep = kFixedStep, float maxWallDt = kMaxFrameDt) {
    if (!(wallDt > 0)) wallDt = 0;
    if (wallDt > maxWallDt) wallDt = maxWallDt;
    if (!(timeScale > 0)) timeScale = 0;
    FrameTiming t;
    t.frameDt = wallDt * timeScale;
    accumulator += t.frameDt;
    // A tiny epsilon keeps 0.02 accumulated in float steps from missing its step.
    while (accumulator + 1e-7 >= fixedStep) {
        accumulator -= fixedStep;
        ++t.fixedSteps;
    }
    if (accumulator < 0) accumulator = 0;
    return t;
}

// Frames of the simulation due in `wallDt` of wall time (clamped as above); what is
// left toward the next waits in `accumulator`.
inline int framesDue(float wallDt, double& accumulator, float step = kFrameStep, float maxWallDt = kMaxFrameDt) {
    if (!(wallDt > 0)) wallDt = 0;
    if (wallDt > maxWallDt) wallDt = maxWallDt;
    accumulator += wallDt;
    int due = 0;
    while (accumulator + 1e-7 >= step) {
        accumulator -= step;
        ++due;
    }
    if (accumulator < 0) accumulator = 0;
    return due;
}

// The clocks components read, as the engine keeps them.
struct Time {
    double time = 0;        // game clock: the fixed clock during fixed steps, else the frame clock
    double frameTime = 0;   // game seconds of all frames so far
    double fixedTime = 0;   // game seconds of all fixed steps so far
    float deltaTime = 0;    // frame time, or the fixed step during a fixed step
    float frameDt = 0;
    float fixedDeltaTime = kFixedStep;
    float timeScale = 1;
    double unscaledTime = 0;  // seconds of simulation frames run, whatever the game speed
    unsigned long long frameCount = 0;  // simulation frames, not drawn ones
    unsigned long long fixedStepCount = 0;
    bool inFixedStep = false;
    bool inFrame = false;  // within a simulation frame (Engine::runFrame), not between two
};

}  // namespace engine
