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
    {
        std::lock_guard lock(mutex_);
        run_ = {f, context, n, std::max(grain, 1), run_.generation + 1};
        run = run_;
        done_items_ = 0;
        next_.store(static_cast<std::uint64_t>(run.generation) << 32, std::memory_order_release);
    }
    wake_.notify_all();
    take(run, 0);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return done_items_ == n; });
}

void PlainThreadPool::serve(int slot) {
    std::uint32_t served = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || run_.generation != served; });
        if (stop_) return;
        const Run run = run_;
        served = run.generation;
        lock.unlock();
        take(run, slot);
        lock.lock();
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
    if (mine > 0) {
        std::lock_guard lock(mutex_);
        done_items_ += mine;
        if (done_items_ == run.n) done_.notify_one();
    }
}

}  // namespace engine
