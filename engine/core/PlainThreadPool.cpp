/*
 * Splits an index range into chunks that the caller and a fixed set of worker threads claim from
 * one atomic counter. A run publishes its job under the mutex, raises the generation to wake the
 * workers, takes chunks itself as slot 0, then waits until busy_ is zero.
 */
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
    // A nested call must not publish a job: it would overwrite the one still being served.
    if (currentSlot >= 0 || threads_.empty()) {
        const int slot = std::max(currentSlot, 0);
        const int outer = currentSlot;
        currentSlot = slot;
        f(context, 0, n, slot);
        currentSlot = outer;
        return;
    }
    {
        std::lock_guard lock(mutex_);
        f_ = f;
        context_ = context;
        n_ = n;
        grain_ = std::max(grain, 1);
        next_.store(0, std::memory_order_relaxed);
        // Counts workers that find no chunk left too, so none still reads the job's fields when
        // the next run rewrites them.
        busy_ = static_cast<int>(threads_.size());
        ++generation_;
    }
    wake_.notify_all();
    take(0);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
}

void PlainThreadPool::serve(int slot) {
    unsigned served = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || generation_ != served; });
        if (stop_) return;
        served = generation_;
        lock.unlock();
        take(slot);
        lock.lock();
        if (--busy_ == 0) done_.notify_one();
    }
}

void PlainThreadPool::take(int slot) {
    currentSlot = slot;
    for (;;) {
        // With n_ 10 and grain_ 4 the claims start at 0, 4 and 8, the last cut to [8, 10); a claim
        // of 12 ends the loop.
        const int b = next_.fetch_add(grain_, std::memory_order_relaxed);
        if (b >= n_) break;
        f_(context_, b, std::min(b + grain_, n_), slot);
    }
    currentSlot = -1;
}

}  // namespace engine
