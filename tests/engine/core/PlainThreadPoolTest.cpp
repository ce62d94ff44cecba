// The plain-thread workers that sanitizer builds run on keep the workers' contract:
// every item once, chunks no larger than the grain (one chunk on one thread), a slot
// held by one thread at a time, results back before the call returns, and a loop
// started inside a chunk run inline.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/core/PlainThreadPool.h"

using namespace engine;

namespace {

struct Seen {
    std::vector<std::atomic<int>> hits;
    std::vector<std::atomic<int>> slotBusy;
    std::atomic<int> badChunk{0}, slotClash{0}, slotOutOfRange{0}, nestedWrongSlot{0};
    int grain = 1;
    PlainThreadPool* pool = nullptr;
    bool nest = false;
    Seen(int n, int slots) : hits(static_cast<size_t>(n)), slotBusy(static_cast<size_t>(slots)) {}
};

void body(void* c, int b, int e, int slot) {
    Seen& s = *static_cast<Seen*>(c);
    if (slot < 0 || slot >= static_cast<int>(s.slotBusy.size())) {
        ++s.slotOutOfRange;
        return;
    }
    if (s.slotBusy[static_cast<size_t>(slot)].fetch_add(1) != 0) ++s.slotClash;
    if (e - b > s.grain || e <= b) ++s.badChunk;
    for (int i = b; i < e; ++i) ++s.hits[static_cast<size_t>(i)];
    if (s.nest) {
        // A loop inside a chunk runs on this thread and slot, before the chunk goes on.
        struct Inner {
            int slot;
            std::atomic<int>* wrong;
            int items = 0;
        } inner{slot, &s.nestedWrongSlot};
        s.pool->run(
            5, 1,
            [](void* c2, int b2, int e2, int slot2) {
                auto& in = *static_cast<Inner*>(c2);
                if (slot2 != in.slot) ++*in.wrong;
                in.items += e2 - b2;
            },
            &inner);
        if (inner.items != 5) ++s.nestedWrongSlot;
    }
    s.slotBusy[static_cast<size_t>(slot)].fetch_sub(1);
}

}  // namespace

TEST(PlainThreadPool, EveryItemOnceInGrainSizedChunksOnDistinctSlots) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build has no threads";
#endif
    struct Case {
        int threads, n, grain;
        bool nest;
    };
    const Case cases[] = {{1, 100, 7, false}, {4, 1, 8, false}, {4, 1000, 1, false},
                          {4, 4001, 32, false}, {8, 300, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.threads << " threads, " << c.n << " items, grain " << c.grain);
        PlainThreadPool pool(c.threads);
        // Back to back runs: a thread late for one must not serve the next one's items twice.
        for (int run = 0; run < 50; ++run) {
            Seen s(c.n, c.threads);
            s.grain = c.threads == 1 ? c.n : c.grain;
            s.pool = &pool;
            s.nest = c.nest;
            pool.run(c.n, c.grain, body, &s);
            const bool once = std::all_of(s.hits.begin(), s.hits.end(), [](const auto& h) { return h.load() == 1; });
            ASSERT_TRUE(once) << "run " << run;
            ASSERT_EQ(s.badChunk.load(), 0);
            ASSERT_EQ(s.slotClash.load(), 0);
            ASSERT_EQ(s.slotOutOfRange.load(), 0);
            ASSERT_EQ(s.nestedWrongSlot.load(), 0);
        }
    }
}
