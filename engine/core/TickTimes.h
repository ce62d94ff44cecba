#pragma once

#include <array>
#include <chrono>

namespace engine {

// Wall time each stage of the tick took, summed over the ticks since it was handed to
// the engine (Engine::setTickTimes): where a slow frame goes, without a profiler.
class TickTimes {
public:
    using Clock = std::chrono::steady_clock;
    using Now = Clock::time_point (*)();
    // The clock is the steady clock; a test hands in its own, so that what it
    // measures does not hang on how the machine schedules it.
    explicit TickTimes(Now now = &Clock::now) : now_(now) {}

    enum Stage {
        FixedUpdate,     // the fixedUpdate hooks of every fixed step
        AfterFixedStep,  // the systems after each fixed step: physics and its contacts
        Update,
        UpdateOnWorkers,
        Routines,
        Navigation,
        Animation,
        LateUpdate,
        Removals,
        Other,  // pending starts, the scene load, the clocks
        kStages
    };
    static const char* name(Stage stage);

    double milliseconds(Stage stage) const { return ms_[stage]; }
    long long ticks() const { return ticks_; }  // simulation frames (Engine::runFrame)

    // Called by the engine: a tick begins, the time since the last mark goes to a stage,
    // the tick ends (what is left goes to Other).
    void begin() { mark_ = now_(); }
    void lap(Stage stage) {
        const Clock::time_point now = now_();
        ms_[stage] += std::chrono::duration<double, std::milli>(now - mark_).count();
        mark_ = now;
    }
    void end() {
        lap(Other);
        ++ticks_;
    }

private:
    Now now_;
    std::array<double, kStages> ms_{};
    long long ticks_ = 0;
    Clock::time_point mark_;
};

}  // namespace engine
