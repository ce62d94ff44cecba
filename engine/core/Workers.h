#pragma once

namespace engine {

// The most worker threads SHAMBLE_THREADS may ask for.
inline constexpr int kMaxWorkers = 256;

// How many threads the engine's parallel phases may use. SHAMBLE_THREADS sets it
// (1 to kMaxWorkers; the command line refuses any other value before the engine
// starts); by default the machine's cores, at most 8. Results never depend on it.
int workerCount();
// Overrides the count for the rest of the run (tests and benchmarks compare counts).
void setWorkerCount(int n);

// A phase goes to the workers only with this many tasks (`grain` items each) to share:
// waking them costs more than it gains below that, and a woken worker spins a while
// before it sleeps again, which is a phone's battery spent on nothing. A real level's
// few hundred units stay on one thread (the default count then costs 1.1x one worker's
// CPU per game second instead of 2.9x); thousands still spread.
inline constexpr int kTasksWorthWaking = 16;
// Overrides it for the rest of the run: tests set 2, so that their small scenes still
// run every phase on the workers.
void setTasksWorthWaking(int tasks);

// Runs f(i) for every i in [0, n) on the workers; each call touches only its own i.
// With one worker, or fewer than kTasksWorthWaking tasks (or the count set above), it
// runs in order on the calling thread.
void parallelFor(int n, int grain, void (*f)(void*, int, int, int), void* context);

template <class F>
void parallelFor(int n, int grain, F&& f) {
    // f(begin, end, worker): worker is this thread's slot in [0, workerCount()).
    parallelFor(n, grain,
                [](void* c, int b, int e, int w) { (*static_cast<F*>(c))(b, e, w); },
                &f);
}

// The same for an f that uses something of its own per worker slot and has `slots` of
// them: with fewer than the workers (one could not be made), all on the calling thread.
template <class F>
void parallelForPerWorker(int n, int grain, int slots, F&& f) {
    parallelFor(n, slots >= workerCount() ? grain : (n > 1 ? n : 1), [&f](int b, int e, int w) { f(b, e, w); });
}

}  // namespace engine
