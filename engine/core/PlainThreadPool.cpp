#include "engine/core/PlainThreadPool.h"

#include <algorithm>

namespace engine {

namespace {
thread_local int currentSlot = -1;  // this thread's slot while it runs a chunk
}  // namespace

PlainThreadPool::PlainThreadPool(int threads) {
    for (int slot = 1; slot < threads; ++slot) threads_.emplace_back([this, slot] { serve(slot); });
}

PlainThreadPool::~PlainThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        stopping_.store(true, std::memory_order_release);
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void PlainThreadPool::run(int n, int grain, Body f, void* context) {
    if (n <= 0) return;
    if (currentSlot >= 0 || threads_.empty()) {
        const int slot = std::max(currentSlot, 0);
        const int outer = currentSlot;
        currentSlot = slot;
        f(context, 0, n, slot);
        currentSlot = outer;
        return;
    }
    Run run;
    bool asleep = false;
    {
        std::lock_guard lock(mutex_);
        run_ = {f, context, n, std::max(grain, 1), run_.generation + 1};
        run = run_;
        doneItems_.store(0, std::memory_order_relaxed);
        next_.store(static_cast<std::uint64_t>(run.generation) << 32, std::memory_order_release);
        asleep = sleepers_ > 0;
    }
    // Threads still watching see the new generation without a wake.
    if (asleep) wake_.notify_all();
    take(run, 0);
    for (int i = 0; i < kWatchLoads; ++i)
        if (doneItems_.load(std::memory_order_acquire) == n) return;
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return doneItems_.load(std::memory_order_acquire) == n; });
}

void PlainThreadPool::serve(int slot) {
    std::uint32_t served = 0;
    for (;;) {
        for (int i = 0; i < kWatchLoads; ++i)
            if (static_cast<std::uint32_t>(next_.load(std::memory_order_acquire) >> 32) != served ||
                stopping_.load(std::memory_order_acquire))
                break;
        Run run;
        {
            std::unique_lock lock(mutex_);
            if (!stop_ && run_.generation == served) {
                ++sleepers_;
                wake_.wait(lock, [&] { return stop_ || run_.generation != served; });
                --sleepers_;
            }
            if (stop_) return;
            run = run_;
        }
        served = run.generation;
        take(run, slot);
    }
}

void PlainThreadPool::take(const Run& run, int slot) {
    currentSlot = slot;
    const std::uint64_t tag = static_cast<std::uint64_t>(run.generation) << 32;
    int mine = 0;
    std::uint64_t v = next_.load(std::memory_order_acquire);
    for (;;) {
        if ((v & ~0xFFFFFFFFull) != tag) break;  // a later run: not ours
        const int b = static_cast<int>(v & 0xFFFFFFFFull);
        if (b >= run.n) break;
        if (!next_.compare_exchange_weak(v, v + static_cast<std::uint64_t>(run.grain), std::memory_order_acq_rel,
                                         std::memory_order_acquire))
            continue;
        const int e = std::min(b + run.grain, run.n);
        run.f(run.context, b, e, slot);
        mine += e - b;
        v = next_.load(std::memory_order_acquire);
    }
    currentSlot = -1;
    if (mine > 0 && doneItems_.fetch_add(mine, std::memory_order_acq_rel) + mine == run.n) {
        std::lock_guard lock(mutex_);
        done_.notify_one();
    }
}

}  // namespace engine
