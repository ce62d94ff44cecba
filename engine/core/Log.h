#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

// The game's log: stderr, an optional file, and a count per severity for the
// headless report. Tests capture entries with LogCapture.
namespace log {
void info(std::string_view message);
void warning(std::string_view message);
void error(std::string_view message);
void write(LogLevel level, std::string_view message);

// Writes every entry to this file as well (started afresh); an empty path stops that.
bool openFile(const std::string& path);
// Below this level nothing reaches stderr (the file and counts still see all).
void setStderrLevel(LogLevel level);
void setStderrEnabled(bool on);
std::array<int, 3> counts();
void resetCounts();
const char* levelName(LogLevel level);
}  // namespace log

// Records every entry written while it lives; nests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const { return entries_; }
    int count(LogLevel level) const;
    bool contains(LogLevel level, std::string_view fragment) const;
    void clear() { entries_.clear(); }

private:
    friend void log::write(LogLevel, std::string_view);
    std::vector<LogEntry> entries_;
    LogCapture* previous_;
};

}  // namespace engine
