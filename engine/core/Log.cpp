/*
 * Routes each log entry through write(), which counts it by severity and then hands it either to
 * the innermost live LogCapture or to stderr and the file. The destinations, counts and current
 * capture are globals shared by all callers.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {

namespace {
std::FILE* gFile = nullptr;
LogLevel gStderrLevel = LogLevel::Info;
bool gStderrEnabled = true;
std::array<int, 3> gCounts{};
LogCapture* gCapture = nullptr;
}  // namespace

const char* log::levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void log::write(LogLevel level, std::string_view message) {
    // Counted before the capture check, so captured entries show in counts() too. The severity is
    // the index, so gCounts needs a place for each LogLevel.
    ++gCounts[static_cast<int>(level)];
    if (gCapture) {
        gCapture->entries_.push_back({level, std::string(message)});
        return;  // captured entries stay out of the test output
    }
    if (gStderrEnabled && level >= gStderrLevel)
        std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()), message.data());
    if (gFile) {
        std::fprintf(gFile, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()), message.data());
        // Flushed per entry, so the last lines before a crash have already left the process's
        // buffer.
        std::fflush(gFile);
    }
}

void log::info(std::string_view m) { write(LogLevel::Info, m); }
void log::warning(std::string_view m) { write(LogLevel::Warning, m); }
void log::error(std::string_view m) { write(LogLevel::Error, m); }

bool log::openFile(const std::string& path) {
    // Closed first, since path may name the file now open.
    if (gFile) std::fclose(gFile);
    gFile = nullptr;
    if (path.empty()) return true;
    // One run per file, and the run before kept beside it: an error such as a
    // store moved aside must survive the next start, yet the log never grows.
    std::rename(path.c_str(), (path + ".1").c_str());
    // A failed rename, as on a first run with no earlier file, is ignored. If opening fails, gFile
    // stays null and logging goes on without a file.
    gFile = std::fopen(path.c_str(), "w");
    return gFile != nullptr;
}

void log::setStderrLevel(LogLevel level) { gStderrLevel = level; }
void log::setStderrEnabled(bool on) { gStderrEnabled = on; }
std::array<int, 3> log::counts() { return gCounts; }
void log::resetCounts() { gCounts = {}; }

// Captures form a stack through previous_, so they must end in reverse order of creation; an outer
// one records nothing while an inner one lives.
LogCapture::LogCapture() : previous_(gCapture) { gCapture = this; }
LogCapture::~LogCapture() { gCapture = previous_; }

int LogCapture::count(LogLevel level) const {
    int n = 0;
    for (const auto& e : entries_) n += e.level == level;
    return n;
}

bool LogCapture::contains(LogLevel level, std::string_view fragment) const {
    for (const auto& e : entries_)
        if (e.level == level && e.message.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
