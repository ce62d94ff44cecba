#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// Helpers of the tests that start the real binary.
namespace testrun {

// The binary's exit status when no GL ES context can be made.
inline constexpr int kNoDisplay = 3;

inline std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the binary with `args` behind `prefix` (variables, or a wrapper such as
// xvfb-run), its output to `log`; returns its exit status. Mesa and SDL leave a few
// allocations behind at exit that LeakSanitizer cannot attribute, so leak checks are
// off in the child; it still fails on any address error. The variables go first, so
// that a wrapper hands them on rather than running them.
inline int runShamble(const std::string& prefix, const std::string& args, const std::string& log) {
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " + prefix + " '" + std::string(SHAMBLE_BINARY) +
                      "' " + args + " >'" + log + "' 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testrun
