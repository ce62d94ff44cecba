#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace app {

struct SoakOptions {
    int levels = 50;            // played one after another by the bot in one process
    double longSeconds = 3600;  // then one level left alone this long
};

inline constexpr double kMinSoakSeconds = 120;

// `args` are the words after `shamble soak`: [LEVELS [SECONDS]].
std::optional<SoakOptions> parseSoakArgs(const std::vector<std::string>& args, std::string& error);

// Plays the levels headless, then the long idle level, and prints resident
// memory and CPU time per game second as they go, with the first and last side by side.
// A level that cannot be loaded is an error on `err` (exit status 1).
int runSoak(const SoakOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
