#pragma once

#include <ostream>

namespace app {

struct BalanceOptions {
    int firstLevel = 1, lastLevel = 10;
    int seeds = 5;
    double seconds = 300;
};

// Runs the bot headless on every level with several seeds, each run on a fresh
// in-memory store, and prints a table of wins, losses, timeouts and times.
int runBalance(const BalanceOptions& options, std::ostream& out);

}  // namespace app
