#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace engine {

// What marks a file as one particular progress store: the header of its first
// page carries the game's application id and a random number drawn when the
// file was made (kept in the user_version slot). Every transaction the store
// commits rewrites that page, so each commit in its write-ahead log carries the
// stamp too, and a log written for any other file can be told apart before
// SQLite replays it.
struct StoreStamp {
    static constexpr std::uint32_t kApplicationId = 0x53686d62;  // "Shmb"

    std::uint32_t applicationId = 0;
    std::uint32_t storeId = 0;
    std::uint32_t pageSize = 0;  // 0 when the file has no header yet

    bool operator==(const StoreStamp&) const = default;
};

// How the write-ahead log beside a database relates to it.
enum class WalVerdict {
    nothing,  // no log, or nothing in it SQLite would replay
    belongs,  // every committed transaction in it was written for this file
    foreign,  // replaying it would put another file's pages into this one
};

// The stamp in the first 100 bytes of `file`; zeros for a file shorter than a header.
StoreStamp readStamp(const std::string& file);

// Reads `file`-wal the way SQLite's recovery does (header, salts, running
// checksums, up to the last commit) and compares what it would replay with
// `file`'s stamp. A file made before stores were stamped (application id 0)
// accepts commits without its first page, as it wrote them. `why` names what
// did not match on `foreign`.
WalVerdict checkWal(const std::string& file, std::string& why);
// The same for a log read from `wal` and a file with stamp `mine`; `file` names it in `why`.
WalVerdict checkWal(std::istream& wal, const StoreStamp& mine, const std::string& file, std::string& why);

}  // namespace engine
