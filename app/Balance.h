#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace app {

struct BalanceOptions {
    int firstLevel = 1, lastLevel = 10;
    int seeds = 5;
    double seconds = 300;
};

// `args` are the words after `shamble balance`: [SEEDS [LAST_LEVEL [SECONDS [FIRST_LEVEL]]]].
// Null with `error` set when one is not a number in its range.
std::optional<BalanceOptions> parseBalanceArgs(const std::vector<std::string>& args, std::string& error);

// Runs the bot headless on every level with several seeds, each run on a fresh
// in-memory store, and prints a table of wins, losses, timeouts and times. A run
// that cannot start is an error on `err` (exit status 1).
int runBalance(const BalanceOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
