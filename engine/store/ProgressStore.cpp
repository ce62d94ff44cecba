#include "engine/store/ProgressStore.h"

#include <algorithm>

#include <sqlite3.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <climits>
#include <ctime>
#include <filesystem>
#include <random>
#include <strings.h>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/store/FolderLock.h"
#include "engine/store/StoreStamp.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
// In the browser the files live in memory; the page copies them to IndexedDB
// (asynchronously, coalescing) when asked, so every committed write asks.
void persistFiles() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module.persistFiles) Module.persistFiles();
    });
#endif
}
}  // namespace

// --- MemoryStore -------------------------------------------------------------

int MemoryStore::getInt(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void MemoryStore::setInt(std::string_view key, int value) {
    failedWrites_ += unsaved_;
    auto it = values_.find(key);
    if (it != values_.end())
        it->second = value;
    else
        values_.emplace(std::string(key), value);
}

// In the fallback store each setInt adds one failure, so all but one are taken back: three writes
// add 3 and subtract 2, leaving 1. The empty check matters because size() - 1 on an empty span
// would wrap round to a huge unsigned number.
void MemoryStore::setInts(std::span<const StoreWrite> writes) {
    for (const StoreWrite& w : writes) setInt(w.key, w.value);
    // One batch, one write.
    if (unsaved_ && !writes.empty()) failedWrites_ -= writes.size() - 1;
}

void MemoryStore::deleteAll() {
    failedWrites_ += unsaved_;
    values_.clear();
}

std::vector<std::pair<std::string, int>> MemoryStore::saved() const {
    return unsaved_ ? std::vector<std::pair<std::string, int>>{} : all();
}

bool MemoryStore::has(std::string_view key) const { return values_.find(key) != values_.end(); }

std::vector<std::pair<std::string, int>> MemoryStore::all() const {
    return {values_.begin(), values_.end()};
}

// --- SqliteStore -------------------------------------------------------------

namespace {

// Owns a statement for the length of one check during open.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Damage to the file itself, as opposed to not being able to reach it.
bool isCorruption(int rc) {
    // The low byte is the primary code and the higher bits only add detail: SQLITE_CORRUPT_VTAB is
    // 267, and 267 & 0xff gives 11, SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    // The text call comes before the byte count, so the count belongs to the UTF-8 form just
    // produced. SQL NULL becomes an empty string.
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, column)) : "";
}

bool sameWord(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A URI that opens `file` as a file nothing changes: no locks, no -wal or -shm.
std::string immutableUri(const std::string& file) {
    std::string uri = "file:";
    for (char c : file) {
        if (c == '%' || c == '?' || c == '#') {
            static const char digits[] = "0123456789ABCDEF";
            uri += '%';
            uri += digits[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += digits[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

SqliteStore::SqliteStore(std::string file, sqlite3* db) : file_(std::move(file)), db_(db) {}

SqliteStore::~SqliteStore() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(deleteAll_);
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
    sqlite3_finalize(rollback_);
    sqlite3_finalize(stamp_);
    sqlite3_close(db_);
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& file, StoreOpenError& error,
                                               int busyTimeoutMs, bool readOnly, Reading reading) {
    // Before SQLite sees the file, which would replay the log into it.
    std::string walWhy;
    const WalVerdict wal = checkWal(file, walWhy);
    if (wal == WalVerdict::foreign) {
        error = {true, walWhy};
        return nullptr;
    }
    // SQLite makes a -wal and -shm even for a read-only connection. With no log
    // to replay the file alone is the whole truth and can be read as immutable,
    // with no locks: not while a writer may be at work (a -shm may show one).
    std::error_code ec;
    const bool immutable =
        readOnly && wal == WalVerdict::nothing &&
        (reading == Reading::alone ||
         (reading == Reading::createNothing &&
          fs::symlink_status(file + "-shm", ec).type() == fs::file_type::not_found));
    sqlite3* db = nullptr;
    int rc = immutable ? sqlite3_open_v2(immutableUri(file).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                         nullptr)
                       : sqlite3_open_v2(file.c_str(), &db,
                                         readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                         nullptr);
    if (rc != SQLITE_OK) {
        error = {isCorruption(rc), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
        sqlite3_close(db);
        return nullptr;
    }
    // From here the store owns the handle, so every early return closes it.
    std::unique_ptr<SqliteStore> store(new SqliteStore(file, db));
    // SQLite opens a file it may not write for reading without a word.
    store->readOnly_ = readOnly || sqlite3_db_readonly(db, "main") == 1;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);

    auto fail = [&](int code, std::string reason) {
        error = {isCorruption(code), std::move(reason)};
        return nullptr;
    };
    auto prepare = [&](const std::string& sql, sqlite3_stmt** out, unsigned flags = 0) {
        return sqlite3_prepare_v3(db, sql.c_str(), -1, flags, out, nullptr);
    };
    auto number = [&](const char* sql, sqlite3_int64& out) {
        Statement query;
        int code = prepare(sql, &query.stmt);
        if (code == SQLITE_OK && (code = sqlite3_step(query.stmt)) == SQLITE_ROW) {
            out = sqlite3_column_int64(query.stmt, 0);
            return SQLITE_OK;
        }
        return code;
    };
    auto run = [&](const std::string& sql) {
        char* message = nullptr;
        int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        std::string reason = code == SQLITE_OK ? "" : message ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        return std::make_pair(code, reason);
    };

    // Checks first, all read-only, so a damaged file is left exactly as found:
    // closing would otherwise checkpoint a -wal into the main file and delete it.
    int keep = 1;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    {
        Statement check;
        rc = prepare("PRAGMA integrity_check", &check.stmt);
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
        rc = sqlite3_step(check.stmt);
        if (rc != SQLITE_ROW) return fail(rc, sqlite3_errmsg(db));
        std::string verdict = columnText(check.stmt, 0);
        if (verdict != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + verdict);
    }
    bool haveTable = false;
    {
        Statement info;
        rc = prepare("PRAGMA table_info(progress)", &info.stmt);
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
        bool keyOk = false, valueOk = false;
        int columns = 0;
        while ((rc = sqlite3_step(info.stmt)) == SQLITE_ROW) {
            ++columns;
            std::string name = columnText(info.stmt, 1), type = columnText(info.stmt, 2);
            bool notNull = sqlite3_column_int(info.stmt, 3) != 0;
            bool primary = sqlite3_column_int(info.stmt, 5) != 0;
            if (name == "key") keyOk = sameWord(type, "TEXT") && primary;
            if (name == "value") valueOk = sameWord(type, "INTEGER") && notNull && !primary;
        }
        if (rc != SQLITE_DONE) return fail(rc, sqlite3_errmsg(db));
        haveTable = columns > 0;
        if (haveTable && !(columns == 2 && keyOk && valueOk))
            return fail(SQLITE_CORRUPT, "table 'progress' does not have the columns (key TEXT PRIMARY KEY, "
                                        "value INTEGER NOT NULL)");
    }

    // Whose file it is: nothing but the progress table and its key's index, and
    // the game's stamp or none (a file from before stamps, or an empty one).
    {
        Statement objects;
        rc = prepare("SELECT type, name FROM sqlite_schema", &objects.stmt);
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
        while ((rc = sqlite3_step(objects.stmt)) == SQLITE_ROW) {
            const std::string type = columnText(objects.stmt, 0), name = columnText(objects.stmt, 1);
            if ((type == "table" && name == "progress") || (type == "index" && name == "sqlite_autoindex_progress_1"))
                continue;
            return fail(SQLITE_CORRUPT, "it holds " + type + " '" + name + "', which is not part of a progress store");
        }
        if (rc != SQLITE_DONE) return fail(rc, sqlite3_errmsg(db));
    }
    sqlite3_int64 applicationId = 0, storeId = 0;
    if ((rc = number("PRAGMA application_id", applicationId)) != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    if ((rc = number("PRAGMA user_version", storeId)) != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    const bool stamped = static_cast<std::uint32_t>(applicationId) == StoreStamp::kApplicationId;
    if (applicationId != 0 && !stamped)
        return fail(SQLITE_CORRUPT, "its application id is " + std::to_string(applicationId) +
                                        ", so it belongs to another program");
    if (stamped && !haveTable) return fail(SQLITE_CORRUPT, "it has no table 'progress'");

    if (store->readOnly_) {
        if (haveTable && !store->load(error)) return nullptr;
        return store;
    }

    keep = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);

    // A power cut must not lose an acknowledged write: a sync per commit.
    if (auto [code, reason] = run("PRAGMA synchronous=FULL"); code != SQLITE_OK) return fail(code, reason);
    // The stamp goes into the main file under a rollback journal, so no log
    // can exist before the file carries it (a log is checked against it).
    if (!stamped) {
        {
            Statement mode;
            rc = prepare("PRAGMA journal_mode=DELETE", &mode.stmt);
            if (rc == SQLITE_OK) rc = sqlite3_step(mode.stmt);
            if (rc != SQLITE_ROW)
                return fail(rc, std::string("cannot leave WAL to stamp the file: ") + sqlite3_errmsg(db));
            // Stamped through the log, a crash before the next checkpoint would leave a log its file does not match.
            const std::string got = columnText(mode.stmt, 0);
            if (!sameWord(got, "delete"))
                return fail(SQLITE_BUSY, "cannot leave WAL to stamp the file (journal mode stays '" + got + "')");
        }
        std::random_device random;
        storeId = static_cast<std::int32_t>(std::uniform_int_distribution<std::uint32_t>(1, INT_MAX)(random));
        std::string stamp = "BEGIN IMMEDIATE;";
        if (!haveTable) stamp += "CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
        stamp += "PRAGMA application_id=" + std::to_string(StoreStamp::kApplicationId) +
                 "; PRAGMA user_version=" + std::to_string(storeId) + "; COMMIT;";
        if (auto [code, reason] = run(stamp); code != SQLITE_OK) {
            run("ROLLBACK");
            return fail(code, "cannot stamp the file: " + reason);
        }
    }
    {
        Statement mode;
        rc = prepare("PRAGMA journal_mode=WAL", &mode.stmt);
        if (rc == SQLITE_OK) rc = sqlite3_step(mode.stmt);
        if (rc != SQLITE_ROW) return fail(rc, std::string("cannot switch to WAL: ") + sqlite3_errmsg(db));
        std::string got = columnText(mode.stmt, 0);
        if (!sameWord(got, "wal"))
            log::warning("progress store " + file + ": journal mode is '" + got + "', WAL unavailable here");
    }
    if (!store->load(error)) return nullptr;

    rc = prepare("INSERT INTO progress(key, value) VALUES(?1, ?2) "
                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                 &store->upsert_, SQLITE_PREPARE_PERSISTENT);
    if (rc == SQLITE_OK) rc = prepare("DELETE FROM progress", &store->deleteAll_, SQLITE_PREPARE_PERSISTENT);
    // IMMEDIATE takes the write lock up front, so a busy file fails the batch
    // before any of it is written rather than halfway through.
    if (rc == SQLITE_OK) rc = prepare("BEGIN IMMEDIATE", &store->begin_, SQLITE_PREPARE_PERSISTENT);
    if (rc == SQLITE_OK) rc = prepare("COMMIT", &store->commit_, SQLITE_PREPARE_PERSISTENT);
    if (rc == SQLITE_OK) rc = prepare("ROLLBACK", &store->rollback_, SQLITE_PREPARE_PERSISTENT);
    // Rewrites the first page, so that every commit in the log carries the stamp.
    if (rc == SQLITE_OK)
        rc = prepare("PRAGMA user_version=" + std::to_string(storeId), &store->stamp_, SQLITE_PREPARE_PERSISTENT);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    return store;
}

// Fills values_ and saved_ alike, with each entry marked as on disk. A row with an unusable value
// is logged and skipped rather than treated as corruption: it stays in the file, has() is false
// for its key, and the next setInt replaces it, even with 0. After an error the maps may be partly
// filled, but open then discards the store.
bool SqliteStore::load(StoreOpenError& error) {
    const std::string& file = file_;
    Statement load;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value, typeof(value) = 'integer' FROM progress", -1, &load.stmt,
                                nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(load.stmt)) == SQLITE_ROW) {
            if (sqlite3_column_type(load.stmt, 0) == SQLITE_NULL) {
                log::error("progress store " + file + ": ignoring a row with no key");
                continue;
            }
            std::string key = columnText(load.stmt, 0);
            sqlite3_int64 value = sqlite3_column_int64(load.stmt, 1);
            // SQLite can keep other types in an INTEGER column: 3.5 stays a real and would read as
            // 3 through column_int64, hence the typeof test. The range is checked in 64 bits
            // before narrowing, so 2147483648 is rejected instead of wrapping.
            if (!sqlite3_column_int(load.stmt, 2) || value < INT_MIN || value > INT_MAX) {
                log::error("progress store " + file + ": key '" + key + "' holds '" + columnText(load.stmt, 1) +
                           "', not a 32-bit integer; it reads as 0");
                continue;
            }
            saved_[key] = static_cast<int>(value);
            values_[std::move(key)] = {static_cast<int>(value), true};
        }
    }
    if (rc == SQLITE_DONE) return true;
    error = {isCorruption(rc), sqlite3_errmsg(db_)};
    return false;
}

void SqliteStore::writeFailed(const std::string& what) {
    ++failedWrites_;
    if (readOnly_) return;  // said once, when it was opened
    log::error("progress store " + file_ + ": could not save " + what + ": " + sqlite3_errmsg(db_) +
               "; kept in memory for this run only");
}

// Runs a statement that returns no rows, so SQLITE_DONE is the one success code. The reset happens
// after failure too, leaving the statement ready for its next run.
bool SqliteStore::exec(sqlite3_stmt* stmt) {
    bool done = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
    // A key is bound without a copy; drop it before the caller's buffer goes.
    sqlite3_clear_bindings(stmt);
    return done;
}

SqliteStore::Entry& SqliteStore::entry(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Entry{value, false}).first;
    it->second.value = value;
    return it->second;
}

int SqliteStore::getInt(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second.value;
}

bool SqliteStore::has(std::string_view key) const { return values_.find(key) != values_.end(); }

void SqliteStore::setInt(std::string_view key, int value) {
    const StoreWrite write{key, value};
    setInts(std::span(&write, 1));
}

bool SqliteStore::transaction(const std::function<bool()>& body) {
    bool ok = !readOnly_ && exec(begin_) && body() && exec(stamp_) && exec(commit_);
    if (!ok && !readOnly_ && !sqlite3_get_autocommit(db_)) exec(rollback_);
    return ok;
}

void SqliteStore::setInts(std::span<const StoreWrite> writes) {
    bool changed = false;
    for (const StoreWrite& w : writes) {
        auto it = values_.find(w.key);
        changed = changed || it == values_.end() || it->second.value != w.value || !it->second.onDisk;
    }
    // Callers may set the same values every frame; only a change costs a sync.
    if (!changed) return;

    // What an earlier write could not save goes with this one, so a failed batch reaches
    // the disk whole or not at all (never a price without the prize it paid for).
    std::vector<std::pair<const std::string*, Entry*>> pending;
    // The browser build's clang cannot capture a structured binding: the pair instead.
    for (auto& kv : values_)
        if (!kv.second.onDisk &&
            std::none_of(writes.begin(), writes.end(), [&](const StoreWrite& w) { return w.key == kv.first; }))
            pending.emplace_back(&kv.first, &kv.second);
    std::string what;
    auto upsert = [&](std::string_view key, int value) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, value);
        return exec(upsert_);
    };
    const bool ok = transaction([&] {
        for (const StoreWrite& w : writes)
            if (!upsert(w.key, w.value)) return false;
        for (const auto& [key, e] : pending)
            if (!upsert(*key, e->value)) return false;
        return true;
    });
    if (!ok) what = readOnly_ ? "the file is read-only" : sqlite3_errmsg(db_);
    for (const StoreWrite& w : writes) {
        entry(w.key, w.value).onDisk = ok;
        if (ok) saved_.insert_or_assign(std::string(w.key), w.value);
    }
    if (ok)
        for (const auto& [key, e] : pending) {
            e->onDisk = true;
            saved_.insert_or_assign(*key, e->value);
        }
    if (ok) {
        persistFiles();
        return;
    }
    ++failedWrites_;
    if (readOnly_) return;
    std::string keys;
    for (const StoreWrite& w : writes)
        keys += (keys.empty() ? "" : ", ") + ("'" + std::string(w.key) + "' = " + std::to_string(w.value));
    log::error("progress store " + file_ + ": could not save " + keys + ": " + what +
               "; kept in memory for this run only");
}

void SqliteStore::deleteAll() {
    values_.clear();
    if (!transaction([&] { return exec(deleteAll_); })) return writeFailed("the deletion of all keys");
    saved_.clear();
    persistFiles();
}

std::vector<std::pair<std::string, int>> SqliteStore::saved() const { return {saved_.begin(), saved_.end()}; }

std::vector<std::pair<std::string, int>> SqliteStore::all() const {
    std::vector<std::pair<std::string, int>> out;
    out.reserve(values_.size());
    for (const auto& [key, entry] : values_) out.emplace_back(key, entry.value);
    return out;
}

// --- opening with recovery ---------------------------------------------------

namespace {

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// The empty entry stands for the main file and must stay first, because the rename loop in
// openProgressStore depends on that order.
const char* const kCompanions[] = {"", "-wal", "-shm"};

// A suffix under which none of the three files would replace an existing one.
std::string freeAsideSuffix(const std::string& file) {
    std::string base = ".corrupt-" + timestamp();
    // The bare suffix is tried first, then -1, -2 and so on, for files set aside within the same
    // second. symlink_status looks at the link itself, so a dangling link also counts as taken.
    for (int n = 0;; ++n) {
        std::string suffix = n == 0 ? base : base + "-" + std::to_string(n);
        bool taken = false;
        std::error_code ec;
        for (const char* companion : kCompanions)
            taken = taken || fs::symlink_status(file + suffix + companion, ec).type() != fs::file_type::not_found;
        if (!taken) return suffix;
    }
}

// What the player reads on screen; the log has the details.
constexpr const char* kNoticeElsewhere = "Progress will not be saved: another Shamble is using this data folder";
constexpr const char* kNoticeReadOnly = "Progress will not be saved: the data folder cannot be written";
constexpr const char* kNoticeUnusable = "Progress will not be saved: the progress file cannot be used";

std::unique_ptr<ProgressStore> memoryFallback(const std::string& why, const char* notice = kNoticeUnusable) {
    log::error(why + "; progress will not be saved this run");
    auto store = std::make_unique<MemoryStore>(true);
    store->setUnsavedNotice(notice);
    return store;
}

std::unique_ptr<ProgressStore> reportReadOnly(std::unique_ptr<SqliteStore> store) {
    if (store->readOnly()) {
        log::error("progress store " + store->file() + " cannot be written (read-only file or folder); "
                   "progress will not be saved this run");
        store->setUnsavedNotice(kNoticeReadOnly);
    }
    return store;
}

// The file as it is, for a run that may not write it: what it holds is shown,
// and nothing is moved, even when it is damaged (whoever may write it will).
std::unique_ptr<ProgressStore> openUnwritable(const std::string& file, const std::string& why, const char* notice,
                                              SqliteStore::Reading reading) {
    std::error_code ec;
    if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return memoryFallback(why, notice);
    StoreOpenError error;
    auto store = SqliteStore::open(file, error, 2000, true, reading);
    if (!store)
        return memoryFallback(why + "; reading " + file + " failed too (" + error.reason + "), left as it is",
                              notice);
    log::error(why + "; showing the progress in " + file + ", which will not be saved this run");
    store->setUnsavedNotice(notice);
    return store;
}

}  // namespace

void SqliteStore::holdLock(std::unique_ptr<FolderLock> lock) { lock_ = std::move(lock); }

std::unique_ptr<ProgressStore> openProgressStore(const std::string& folder) {
    std::error_code ec;
    fs::path dir = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec) return memoryFallback("progress store folder '" + folder + "': " + ec.message());
    fs::create_directories(dir, ec);
    if (ec) return memoryFallback("cannot create progress store folder " + dir.string() + ": " + ec.message());
    const std::string file = (dir / "progress.db").string();
    if (fs::file_status st = fs::status(file, ec); fs::exists(st) && !fs::is_regular_file(st))
        return memoryFallback("cannot open progress store " + file + ": it is not a file");

    // Each process keeps its own copy of the values, so a second writer would
    // silently undo the first one's saves: it reads instead.
    FolderLock::Outcome outcome;
    std::string lockError;
    std::unique_ptr<FolderLock> lock = FolderLock::take(file + ".lock", outcome, lockError);
    if (!lock && outcome == FolderLock::Outcome::heldElsewhere)
        return openUnwritable(file, "progress store " + file + " is in use by another shamble process",
                              kNoticeElsewhere, SqliteStore::Reading::besideAWriter);
    // A file system without locks still keeps progress; only the guard is gone.
    if (!lock && outcome == FolderLock::Outcome::unsupported)
        log::warning("progress store " + file + ": " + lockError + "; two games on this folder would not be stopped");
    else if (!lock)
        return openUnwritable(file, "progress store " + file + ": " + lockError, kNoticeReadOnly,
                              SqliteStore::Reading::createNothing);

    StoreOpenError error;
    if (auto store = SqliteStore::open(file, error)) {
        store->holdLock(std::move(lock));
        return reportReadOnly(std::move(store));
    }
    // A full disk or a file it may not change: its progress can still be read,
    // and with the lock held a -shm the failed open left is nobody's.
    if (!error.corrupt)
        return openUnwritable(file, "cannot open progress store " + file + " for writing: " + error.reason,
                              kNoticeReadOnly,
                              lock ? SqliteStore::Reading::alone : SqliteStore::Reading::createNothing);

    const std::string aside = file + freeAsideSuffix(file);
    // The main file first: until it has moved nothing is changed. Its -wal must
    // follow, or SQLite would replay the old pages into the fresh file.
    for (const char* companion : kCompanions) {
        std::string from = file + companion;
        if (*companion && fs::symlink_status(from, ec).type() == fs::file_type::not_found) continue;
        fs::rename(from, aside + companion, ec);
        if (ec)
            return memoryFallback("progress store " + file + " is damaged (" + error.reason +
                                  ") and could not be moved to " + aside + companion + ": " + ec.message());
    }
    log::error("progress store " + file + " is damaged (" + error.reason + "); moved it to " + aside +
               " and started with empty progress");

    StoreOpenError fresh;
    if (auto store = SqliteStore::open(file, fresh)) {
        store->holdLock(std::move(lock));
        return reportReadOnly(std::move(store));
    }
    return memoryFallback("cannot create a fresh progress store " + file + ": " + fresh.reason);
}

namespace {

// A log to replay with no -shm beside it (files copied by hand): SQLite would
// make a -shm to read it, so the pair is read from copies in a scratch folder.
std::unique_ptr<SqliteStore> openCopies(const std::string& file, StoreOpenError& why) {
    std::error_code ec;
    const fs::path scratch =
        fs::temp_directory_path(ec) / ("shamble-read-" + std::to_string(std::random_device()()) + timestamp());
    std::unique_ptr<SqliteStore> store;
    if (!ec && fs::create_directory(scratch, ec)) {
        const std::string copy = (scratch / "progress.db").string();
        if (fs::copy_file(file, copy, ec) && fs::copy_file(file + "-wal", copy + "-wal", ec))
            store = SqliteStore::open(copy, why, 2000, true, SqliteStore::Reading::alone);
        else
            why = {false, "cannot copy it to read it: " + ec.message()};
    } else {
        why = {false, "cannot make a scratch folder to read it: " + ec.message()};
    }
    // Its values are loaded; the open handle does not need the names.
    fs::remove_all(scratch, ec);
    return store;
}

}  // namespace

std::unique_ptr<ProgressStore> readProgressStore(const std::string& folder, std::string& error) {
    const std::string file = (fs::path(folder.empty() ? "." : folder) / "progress.db").string();
    std::error_code ec;
    if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return std::make_unique<MemoryStore>();
    StoreOpenError why;
    std::string walWhy;
    if (fs::symlink_status(file + "-shm", ec).type() == fs::file_type::not_found &&
        checkWal(file, walWhy) == WalVerdict::belongs) {
        if (auto store = openCopies(file, why)) return store;
    } else if (auto store = SqliteStore::open(file, why, 2000, true)) {
        return store;
    }
    // A -shm that cannot be used (left by a failed start on a full disk) is
    // nobody's when no log needs it: the file alone can be read.
    StoreOpenError alone;
    if (!why.corrupt)
        if (auto store = SqliteStore::open(file, alone, 2000, true, SqliteStore::Reading::alone)) return store;
    error = "progress store " + file + (why.corrupt ? " is damaged: " : " cannot be read: ") + why.reason +
            "; it was left as it is";
    return nullptr;
}

}  // namespace engine
