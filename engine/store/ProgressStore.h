#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <span>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class FolderLock;

// One key and the value it is to hold, as part of a batch.
struct StoreWrite {
    std::string_view key;
    int value;
};

// The player's progress: signed 32-bit integers under string keys. A write is
// visible to the next read at once; where the store is backed by a file it is
// on disk before setInt returns. Writes never throw: a write that cannot reach
// the disk is logged and kept in memory for the rest of the run.
class ProgressStore {
public:
    virtual ~ProgressStore() = default;

    virtual int getInt(std::string_view key) const = 0;  // 0 when absent
    virtual void setInt(std::string_view key, int value) = 0;
    // Several keys in one transaction: after a crash either every write of the
    // batch is on disk or none is. Values read back at once either way; a batch
    // that cannot reach the disk counts as one failed write.
    virtual void setInts(std::span<const StoreWrite> writes) = 0;
    void setInts(std::initializer_list<StoreWrite> writes) { setInts(std::span(writes.begin(), writes.size())); }
    virtual void deleteAll() = 0;
    virtual bool has(std::string_view key) const = 0;
    // Every key with its value, sorted by key.
    virtual std::vector<std::pair<std::string, int>> all() const = 0;

    // Writes (including deleteAll) since opening that did not reach the disk;
    // lets a tool report failure even though setInt itself cannot.
    virtual std::size_t failedWrites() const { return 0; }
    // What would be found after a restart, sorted by key: all() less the
    // writes that did not reach the disk.
    virtual std::vector<std::pair<std::string, int>> saved() const { return all(); }

    // A line for the player when this run's progress will not be kept (another
    // game on the same folder, a folder that cannot be written); empty otherwise.
    const std::string& unsavedNotice() const { return unsavedNotice_; }
    void setUnsavedNotice(std::string notice) { unsavedNotice_ = std::move(notice); }

private:
    std::string unsavedNotice_;
};

// Lives for the run only: tests, and the fallback when no file can be written.
// As the fallback (`unsaved`) it counts every write as failed and saves nothing,
// so reports show that nothing will survive the run.
class MemoryStore final : public ProgressStore {
public:
    explicit MemoryStore(bool unsaved = false) : unsaved_(unsaved) {}
    int getInt(std::string_view key) const override;
    void setInt(std::string_view key, int value) override;
    using ProgressStore::setInts;
    void setInts(std::span<const StoreWrite> writes) override;
    void deleteAll() override;
    bool has(std::string_view key) const override;
    std::vector<std::pair<std::string, int>> all() const override;
    std::size_t failedWrites() const override { return failedWrites_; }
    std::vector<std::pair<std::string, int>> saved() const override;

private:
    std::map<std::string, int, std::less<>> values_;
    bool unsaved_ = false;
    std::size_t failedWrites_ = 0;
};

// Why SqliteStore::open gave no store. `corrupt` means the file is there but is
// not a healthy progress database (moving it aside may help); otherwise the
// file could not be reached at all (permissions, missing folder, I/O).
struct StoreOpenError {
    bool corrupt = false;
    std::string reason;
};

// One table `progress(key TEXT PRIMARY KEY, value INTEGER NOT NULL)` in WAL mode
// with synchronous=FULL, each write or batch its own transaction, and the file's
// stamp (StoreStamp.h) rewritten by each, so that its -wal can be told from
// another file's before it is replayed. Reads come from a copy
// loaded at open and kept in step with every write, so they cost no query;
// changes made to the file by another process while this store is open are
// therefore not seen until it is reopened.
class SqliteStore final : public ProgressStore {
public:
    // Opens or creates `file` and checks it (its -wal, integrity, nothing but the
    // progress table, the game's stamp or none) without changing it, then stamps
    // a file that has none; null with `error` filled on failure. `busyTimeoutMs` bounds
    // how long a write waits for another connection's lock before failing.
    // With `readOnly` the file is only read: never created, converted or
    // written, and every write fails. A file the process may not write opens
    // as read-only too; readOnly() tells. `reading` says how a read-only open
    // goes about it.
    enum class Reading {
        createNothing,  // no -wal or -shm made: immutable unless a -shm shows a writer
        besideAWriter,  // another process writes the file: share its locks
        alone,          // nobody else has it open, so a -shm left there is nobody's
    };
    static std::unique_ptr<SqliteStore> open(const std::string& file, StoreOpenError& error,
                                             int busyTimeoutMs = 2000, bool readOnly = false,
                                             Reading reading = Reading::createNothing);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int getInt(std::string_view key) const override;
    void setInt(std::string_view key, int value) override;
    using ProgressStore::setInts;
    void setInts(std::span<const StoreWrite> writes) override;
    void deleteAll() override;
    bool has(std::string_view key) const override;
    std::vector<std::pair<std::string, int>> all() const override;
    std::size_t failedWrites() const override { return failedWrites_; }
    std::vector<std::pair<std::string, int>> saved() const override;

    const std::string& file() const { return file_; }
    bool readOnly() const { return readOnly_; }
    // Keeps `lock` for as long as the store is open.
    void holdLock(std::unique_ptr<FolderLock> lock);

private:
    struct Entry {
        int value;
        bool onDisk;  // false after a failed write, so the next write of the key is not skipped
    };

    SqliteStore(std::string file, sqlite3* db);
    void writeFailed(const std::string& what);
    bool load(StoreOpenError& error);
    bool exec(sqlite3_stmt* stmt);
    // Runs `body` in one stamped transaction; false (rolled back) if any step failed.
    bool transaction(const std::function<bool()>& body);
    Entry& entry(std::string_view key, int value);

    std::string file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* stamp_ = nullptr;
    std::map<std::string, Entry, std::less<>> values_;
    std::map<std::string, int, std::less<>> saved_;  // what the file holds
    std::size_t failedWrites_ = 0;
    bool readOnly_ = false;
    std::unique_ptr<FolderLock> lock_;  // released after the connection closes
};

// The game's store in `folder` (created if needed), file "progress.db". One
// process writes it at a time: the first takes "progress.db.lock" for as long
// as the store is open; a second one, and one that cannot write the folder or
// the file, gets the file read-only (its progress shown, nothing saved) with an
// error logged and an unsavedNotice(). A file that is not a healthy progress
// database, or whose -wal was written for another file, is renamed aside to
// "progress.db.corrupt-YYYYmmdd-HHMMSS" (its -wal and -shm with it), logged with
// both paths, and replaced by an empty one; a player's file is never
// overwritten, merged or deleted. When no file can be used at all, logs an
// error and returns a MemoryStore so the game still runs. Never null.
std::unique_ptr<ProgressStore> openProgressStore(const std::string& folder);

// The store in `folder` for reading only (the developer's `store get|list`):
// nothing is created, moved or written, and no -wal or -shm is made. An absent
// file reads as an empty store; null with `error` set when the file is there
// but cannot be read or is damaged.
std::unique_ptr<ProgressStore> readProgressStore(const std::string& folder, std::string& error);

}  // namespace engine
