#include "engine/core/Workers.h"

// The browser build has worker threads only when built with them (shared memory, which
// the page gets where the host isolates it); they run on the plain std::thread pool.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define SHAMBLE_NO_THREADS 1
#endif

#if defined(SHAMBLE_PLAIN_THREADS) || defined(__EMSCRIPTEN_PTHREADS__)
#include "engine/core/PlainThreadPool.h"
#elif !defined(__EMSCRIPTEN__)
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#endif

#if !defined(SHAMBLE_NO_THREADS)
#include <pthread.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace engine {

namespace {

int fromEnvironment() {
#ifdef SHAMBLE_NO_THREADS
    return 1;
#endif
    if (const char* v = std::getenv("SHAMBLE_THREADS")) {
        const char* last = v + std::strlen(v);
        int n = 0;
        auto [end, ec] = std::from_chars(v, last, n);
        if (ec == std::errc() && end == last && n >= 1 && n <= kMaxWorkers) return n;
    }
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, 8);
}

#if defined(SHAMBLE_PLAIN_THREADS) || defined(__EMSCRIPTEN_PTHREADS__)
using Backend = PlainThreadPool;
#elif !defined(__EMSCRIPTEN__)
using Backend = tbb::task_arena;
#endif

struct Pool {
    int count = fromEnvironment();
    int tasksWorthWaking = kTasksWorthWaking;
#if !defined(SHAMBLE_NO_THREADS)
    std::unique_ptr<Backend> backend;

    Backend& get() {
        if (!backend) backend = std::make_unique<Backend>(count);
        return *backend;
    }
    Pool() { pthread_atfork(nullptr, nullptr, &forgetThreadsInChild); }
    // A child of fork() has none of its parent's threads, and the pool's locks may have
    // been copied held: it runs every phase on its own thread from then on and never
    // touches the pool again (left unfreed, as freeing it would wait on those locks).
    static void forgetThreadsInChild();
#endif
};

Pool& pool() {
    static Pool p;
    return p;
}

#if !defined(SHAMBLE_NO_THREADS)
void Pool::forgetThreadsInChild() {
    Pool& p = pool();
    p.count = 1;
    (void)p.backend.release();
}
#endif

}  // namespace

int workerCount() { return pool().count; }

void setWorkerCount(int n) {
#ifdef SHAMBLE_NO_THREADS
    (void)n;
#else
    Pool& p = pool();
    p.count = std::max(1, n);
    p.backend.reset();
#endif
}

void setTasksWorthWaking(int tasks) { pool().tasksWorthWaking = std::max(2, tasks); }

void parallelFor(int n, int grain, void (*f)(void*, int, int, int), void* context) {
    if (n <= 0) return;
    grain = std::max(1, grain);
    Pool& p = pool();
    if (p.count == 1 || n < grain * p.tasksWorthWaking) {
        f(context, 0, n, 0);
        return;
    }
#if defined(SHAMBLE_PLAIN_THREADS) || defined(__EMSCRIPTEN_PTHREADS__)
    p.get().run(n, grain, f, context);
#elif !defined(__EMSCRIPTEN__)
    p.get().execute([&] {
        tbb::parallel_for(tbb::blocked_range<int>(0, n, grain), [&](const tbb::blocked_range<int>& r) {
            int slot = tbb::this_task_arena::current_thread_index();
            f(context, r.begin(), r.end(), slot < 0 ? 0 : slot);
        });
    });
#endif
}

}  // namespace engine
