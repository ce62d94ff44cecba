#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// The workers built on std::thread alone, for builds under the thread sanitizer: it follows
// mutexes and atomics compiled with it, but not the synchronisation inside a oneTBB built
// without it (Debian's), so there every parallel phase would look like one big race.
// Same contract as parallelFor: chunks of at most `grain` items, each with a slot in
// [0, threads) that no other thread holds at the same time; the caller is slot 0. With
// one thread the whole range is one chunk on the caller.
class PlainThreadPool {
public:
    using Body = void (*)(void*, int, int, int);

    explicit PlainThreadPool(int threads);
    ~PlainThreadPool();
    PlainThreadPool(const PlainThreadPool&) = delete;
    PlainThreadPool& operator=(const PlainThreadPool&) = delete;

    // Returns when every chunk has run. A call from inside a chunk runs inline, as one
    // chunk on that chunk's slot, as a nested oneTBB loop may.
    void run(int n, int grain, Body f, void* context);

private:
    struct Run {
        Body f;
        void* context;
        int n, grain;
        std::uint32_t generation;
    };
    void serve(int slot);
    void take(const Run& run, int slot);

    // How long a thread that ran out of work watches for the next run before it sleeps:
    // a frame's phases follow each other within microseconds, and a sleeping thread takes
    // far longer than that to wake (in the browser most of all). Loads of one atomic,
    // some tens of microseconds; between frames the threads sleep.
    static constexpr int kWatchLoads = 1 << 14;

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    bool stop_ = false;
    int sleepers_ = 0;  // threads waiting on wake_, under the mutex
    // The run being served; written under the mutex before the wake.
    Run run_{nullptr, nullptr, 0, 1, 0};
    // The run's generation (high half) and its next item (low half): a thread that wakes
    // after its run has ended finds another generation and takes nothing, so the caller
    // waits for the items to be done, not for every thread to wake.
    std::atomic<std::uint64_t> next_{0};
    // Items of this run done; the thread that finishes the run tells the caller under the
    // mutex, so a caller that checks it there and then waits misses no wake.
    std::atomic<int> doneItems_{0};
    std::atomic<bool> stopping_{false};
};

}  // namespace engine
