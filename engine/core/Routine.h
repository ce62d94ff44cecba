#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

// A timed routine: a coroutine that suspends for seconds of game time or for one
// frame. It runs at once up to its first wait; the engine resumes it between
// ticks. Owned by a component through Component::startRoutine, it ends with the
// component's object. A routine may `co_await` another routine to run it to its end.
// A wait is written as a span from now; the engine that owns the routine fixes it to
// its own clock and frame when it next looks (wake), in the same pass.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class Wait { None, Seconds, Frame, Child, Until };
    using Condition = bool (*)(const void* context);

    struct promise_type {
        Wait wait = Wait::None;
        double wakeAt = 0;             // seconds from now until fixed, then the clock's time
        std::uint64_t wakeFrame = 0;  // frames from now until fixed, then the frame's number
        bool fixed = false;
        Condition until = nullptr;
        const void* untilContext = nullptr;
        Handle child{};
        std::coroutine_handle<> continuation{};

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }  // game code does not throw
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    bool done() const { return !h_ || h_.done(); }

    // The innermost waiting routine's wait. It changes only while the routine runs, so
    // the engine keeps a copy taken after each resume and tests that every frame
    // instead of reading the coroutine's frame.
    struct Wake {
        Wait wait = Wait::None;
        double at = 0;
        std::uint64_t frame = 0;
        Condition until = nullptr;
        const void* untilContext = nullptr;
        // An Until wait reads its context, which belongs to the owner: ask only while it lives.
        bool due(double clock, std::uint64_t now) const {
            return wait == Wait::None || (wait == Wait::Seconds && clock >= at) ||
                   (wait == Wait::Frame && now >= frame) ||
                   (wait == Wait::Until && now >= frame && until(untilContext));
        }
    };
    // Fixes a new wait to this clock and frame: the owner's, in the pass that made it.
    Wake wake(double clock, std::uint64_t frame);
    // Resumes the innermost waiting routine, whose wake is due. What it runs may start
    // routines and so move this object: nothing of *this is read once it resumes.
    void resumeNow();

    struct ChildAwaiter;
    // co_await on a routine runs it to its end before the caller goes on.
    friend ChildAwaiter operator co_await(Routine&& r) noexcept;

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle innermost() const {
        Handle h = h_;
        while (h.promise().wait == Wait::Child && h.promise().child && !h.promise().child.done())
            h = h.promise().child;
        return h;
    }
    void destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_{};
};

struct Routine::ChildAwaiter {
    Routine child;
    Handle parent{};
    bool await_ready() const noexcept { return child.done(); }
    void await_suspend(Handle p) noexcept {
        parent = p;
        child.h_.promise().continuation = p;
        p.promise().wait = Wait::Child;
        p.promise().child = child.h_;
    }
    void await_resume() noexcept {
        if (parent) {
            parent.promise().wait = Wait::None;
            parent.promise().child = {};
        }
    }
};


inline Routine::ChildAwaiter operator co_await(Routine&& r) noexcept { return Routine::ChildAwaiter{std::move(r), {}}; }

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::Wait::Seconds;
        h.promise().wakeAt = seconds;
        h.promise().fixed = false;
    }
    void await_resume() const noexcept {}
};

// Until condition(context) holds: asked at once, then at the routine's turn in every
// later frame, without resuming it. A routine that would look at a flag every frame
// waits like this instead.
struct WaitUntil {
    Routine::Condition condition;
    const void* context;
    bool await_ready() const noexcept { return condition(context); }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::Wait::Until;
        h.promise().wakeFrame = 1;
        h.promise().fixed = false;
        h.promise().until = condition;
        h.promise().untilContext = context;
    }
    void await_resume() const noexcept {}
};

struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::Wait::Frame;
        h.promise().wakeFrame = 1;
        h.promise().fixed = false;
    }
    void await_resume() const noexcept {}
};

// Seconds of game time: frozen while the game speed is 0.
inline WaitSeconds seconds(float s) { return {s}; }
// One frame, whatever the game speed.
inline WaitFrame nextFrame() { return {}; }
inline WaitUntil until(Routine::Condition condition, const void* context) { return {condition, context}; }

inline Routine::Wake Routine::wake(double clock, std::uint64_t frame) {
    if (done()) return {Wait::Child, 0, 0};  // never due
    promise_type& p = innermost().promise();
    if (!p.fixed) {
        p.wakeAt = clock + p.wakeAt;
        p.wakeFrame += frame;
        p.fixed = true;
    }
    return {p.wait, p.wakeAt, p.wakeFrame, p.until, p.untilContext};
}

inline void Routine::resumeNow() {
    Handle h = innermost();
    h.promise().wait = Wait::None;
    h.resume();
}

}  // namespace engine
