// The suite's scenes are small, and a real run keeps small phases on one thread; the
// tests ask for the workers from two chunks on, so that every parallel phase still runs
// on them (and under the thread sanitizer) at these sizes.
#include "engine/core/Workers.h"

namespace {
const bool workersFromTwoChunks = [] {
    engine::setTasksWorthWaking(2);
    return true;
}();
}  // namespace
