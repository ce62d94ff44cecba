#pragma once

#include <atomic>
#include <condition_variable>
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
    void serve(int slot);
    void take(int slot);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    unsigned generation_ = 0;  // one per run, so a thread serves each run once
    int busy_ = 0;             // threads still on this run
    bool stop_ = false;
    // The run being served; written under the mutex before the wake.
    Body f_ = nullptr;
    void* context_ = nullptr;
    int n_ = 0, grain_ = 1;
    std::atomic<int> next_{0};
};

}  // namespace engine
