// A child of fork() (the campaign plays its seeds so) must not wait for the parent's
// worker threads, which it does not have: it runs every phase on its own thread.
#include <gtest/gtest.h>

#if !defined(__EMSCRIPTEN__)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/Workers.h"

using namespace engine;

TEST(Workers, AForkedChildRunsEveryPhaseOnItsOwnThread) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the browser build has no processes to fork";
#else
    const int before = workerCount();
    setWorkerCount(4);
    std::vector<int> slots(1000, -1);
    auto runAll = [&] {
        parallelFor(static_cast<int>(slots.size()), 8, [&](int b, int e, int w) {
            for (int i = b; i < e; ++i) slots[static_cast<size_t>(i)] = w;
        });
    };
    runAll();  // the parent's workers exist from here on
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        slots.assign(slots.size(), -1);
        runAll();
        bool own = workerCount() == 1;
        for (int w : slots) own = own && w == 0;
        ::_exit(own ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child used more than its own thread";
    EXPECT_EQ(workerCount(), 4) << "the parent keeps its workers";
    setWorkerCount(before);
#endif
}

// Below a few tasks' work the workers are not woken: every chunk runs on the caller,
// however slow it is (a slow chunk is what another thread would steal).
TEST(Workers, APhaseTooSmallToGainStaysOnTheCallingThread) {
    const int before = workerCount();
    setWorkerCount(4);
    setTasksWorthWaking(kTasksWorthWaking);  // the suite asks for the workers sooner
    const int grain = 4, n = grain * kTasksWorthWaking - 1;
    std::vector<std::thread::id> ran(static_cast<size_t>(n));
    std::vector<int> times(static_cast<size_t>(n), 0);
    parallelFor(n, grain, [&](int b, int e, int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (int i = b; i < e; ++i) {
            ran[static_cast<size_t>(i)] = std::this_thread::get_id();
            ++times[static_cast<size_t>(i)];
        }
    });
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(ran[static_cast<size_t>(i)], std::this_thread::get_id()) << "item " << i;
        EXPECT_EQ(times[static_cast<size_t>(i)], 1) << "item " << i;
    }
    setTasksWorthWaking(2);
    setWorkerCount(before);
}
