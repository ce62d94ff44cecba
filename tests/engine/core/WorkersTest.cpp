// A child of fork() (the campaign plays its seeds so) must not wait for the parent's
// worker threads, which it does not have: it runs every phase on its own thread.
#include <gtest/gtest.h>

#if !defined(__EMSCRIPTEN__)
#include <sys/wait.h>
#include <unistd.h>
#endif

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
