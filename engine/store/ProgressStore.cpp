/*
 * Keeps progress values in memory maps and, for SQLite, writes changes through to a one-table
 * database file. openProgressStore tries the file, moves a damaged one aside and tries once more,
 * and otherwise falls back to a memory store that counts its writes as failed; readProgressStore
 * opens read-only and moves nothing. In SqliteStore two maps run side by side: values_ answers
 * reads and includes failed writes, while saved_ holds only what was loaded or what SQLite
 * confirmed. Opening must check, configure, load and then prepare statements, because each step
 * relies on the one before.
 */
#include "engine/store/ProgressStore.h"

#include <sqlite3.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <climits>
#include <ctime>
#include <filesystem>
#include <strings.h>
#include <system_error>

#include "engine/core/Log.h"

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

}  // namespace

SqliteStore::SqliteStore(std::string file, sqlite3* db) : file_(std::move(file)), db_(db) {}

// Statements go before the connection, since sqlite3_close refuses with SQLITE_BUSY while one is
// unfinalized. Those never prepared, as in a read-only store, are null, and finalizing null does
// nothing.
SqliteStore::~SqliteStore() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(deleteAll_);
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
    sqlite3_finalize(rollback_);
    sqlite3_close(db_);
}

// Works in stages: get a handle, check the file, return early if read-only, then switch to WAL,
// create the table if absent, load the maps and prepare the write statements. A failure at any
// stage fills `error` and returns null; its corrupt flag decides whether openProgressStore may
// move the file.
std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& file, StoreOpenError& error,
                                               int busyTimeoutMs, bool readOnly) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db,
                             readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
    auto prepare = [&](const char* sql, sqlite3_stmt** out, unsigned flags = 0) {
        return sqlite3_prepare_v3(db, sql, -1, flags, out, nullptr);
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
        // table_info gives one row per column and none for a missing table, so zero columns means
        // the table is still to be created. Fields 1, 2, 3 and 5 are the name, declared type, NOT
        // NULL flag and position in the primary key, which is 0 for a column outside it.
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
        // The count is needed beside the flags: a third column leaves keyOk and valueOk true but
        // makes columns 3. A nullable value column clears valueOk. Either way the file is reported
        // as corrupt.
        if (haveTable && !(columns == 2 && keyOk && valueOk))
            return fail(SQLITE_CORRUPT, "table 'progress' does not have the columns (key TEXT PRIMARY KEY, "
                                        "value INTEGER NOT NULL)");
    }

    if (store->readOnly_) {
        // Without the table the SELECT in load would fail, so such a file reads as an empty store.
        // The write statements stay null here, which is why the writers test readOnly_ before
        // using one.
        if (haveTable && !store->load(error)) return nullptr;
        return store;
    }

    keep = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);

    // A power cut must not lose an acknowledged write: WAL with a sync per commit.
    {
        Statement mode;
        rc = prepare("PRAGMA journal_mode=WAL", &mode.stmt);
        if (rc == SQLITE_OK) rc = sqlite3_step(mode.stmt);
        if (rc != SQLITE_ROW) return fail(rc, std::string("cannot switch to WAL: ") + sqlite3_errmsg(db));
        std::string got = columnText(mode.stmt, 0);
        if (!sameWord(got, "wal"))
            log::warning("progress store " + file + ": journal mode is '" + got + "', WAL unavailable here");
    }
    char* message = nullptr;
    std::string schema = "PRAGMA synchronous=FULL;";
    if (!haveTable) schema += "CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
    rc = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string reason = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return fail(rc, reason);
    }

    if (!store->load(error)) return nullptr;

    // SQLite compiles against the current schema, so the table must exist by now. After one failed
    // prepare, rc skips the rest, and the store's destructor finalizes those that succeeded.
    rc = prepare("INSERT INTO progress(key, value) VALUES(?1, ?2) "
                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                 &store->upsert_, SQLITE_PREPARE_PERSISTENT);
    if (rc == SQLITE_OK) rc = prepare("DELETE FROM progress", &store->deleteAll_, SQLITE_PREPARE_PERSISTENT);
    // IMMEDIATE takes the write lock up front, so a busy file fails the batch
    // before any of it is written rather than halfway through.
    if (rc == SQLITE_OK) rc = prepare("BEGIN IMMEDIATE", &store->begin_, SQLITE_PREPARE_PERSISTENT);
    if (rc == SQLITE_OK) rc = prepare("COMMIT", &store->commit_, SQLITE_PREPARE_PERSISTENT);
    if (rc == SQLITE_OK) rc = prepare("ROLLBACK", &store->rollback_, SQLITE_PREPARE_PERSISTENT);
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
    auto it = values_.find(key);
    // Callers may set the same value every frame; only a change costs a sync.
    if (it != values_.end() && it->second.value == value && it->second.onDisk) return;
    Entry& e = entry(key, value);
    e.onDisk = false;
    if (!readOnly_) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, value);
        e.onDisk = exec(upsert_);
    }
    // saved_ keeps the previous value: if 5 was stored and writing 7 failed, getInt gives 7 and
    // saved() gives 5. Setting 7 again retries the write, because onDisk is false.
    if (!e.onDisk) return writeFailed("key '" + std::string(key) + "' = " + std::to_string(value));
    saved_.insert_or_assign(std::string(key), value);
    persistFiles();
}

// One changed or unsaved key causes the whole batch to be written, in order, so a repeated key
// ends with its last value. A batch that matches the disk already, or is empty, costs no
// transaction.
void SqliteStore::setInts(std::span<const StoreWrite> writes) {
    bool changed = false;
    for (const StoreWrite& w : writes) {
        auto it = values_.find(w.key);
        changed = changed || it == values_.end() || it->second.value != w.value || !it->second.onDisk;
    }
    if (!changed) return;

    bool ok = !readOnly_ && exec(begin_);
    for (const StoreWrite& w : writes) {
        if (!ok) break;
        sqlite3_bind_text(upsert_, 1, w.key.data(), static_cast<int>(w.key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, w.value);
        ok = exec(upsert_);
    }
    ok = ok && exec(commit_);
    std::string what;
    if (!ok) {
        // The message is copied before the rollback, which could replace it. Autocommit is off
        // only inside a transaction; if BEGIN failed, or SQLite rolled back by itself, there is
        // nothing to undo.
        what = readOnly_ ? "the file is read-only" : sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) exec(rollback_);
    }
    for (const StoreWrite& w : writes) {
        // On failure the whole batch is marked unsaved, even keys whose value was already stored,
        // so repeating the batch tries again. saved_ stays as it was.
        entry(w.key, w.value).onDisk = ok;
        if (ok) saved_.insert_or_assign(std::string(w.key), w.value);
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
    // Memory is cleared before the file is tried, so reads see no keys even if the deletion fails.
    // saved_ is cleared only on success, since the old rows would be back after a restart.
    values_.clear();
    if (readOnly_ || !exec(deleteAll_)) return writeFailed("the deletion of all keys");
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

std::unique_ptr<ProgressStore> memoryFallback(const std::string& why) {
    log::error(why + "; progress will not be saved this run");
    return std::make_unique<MemoryStore>(true);
}

std::unique_ptr<ProgressStore> reportReadOnly(std::unique_ptr<SqliteStore> store) {
    if (store->readOnly())
        log::error("progress store " + store->file() + " cannot be written (read-only file or folder); "
                   "progress will not be saved this run");
    return store;
}

}  // namespace

std::unique_ptr<ProgressStore> openProgressStore(const std::string& folder) {
    std::error_code ec;
    fs::path dir = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec) return memoryFallback("progress store folder '" + folder + "': " + ec.message());
    fs::create_directories(dir, ec);
    if (ec) return memoryFallback("cannot create progress store folder " + dir.string() + ": " + ec.message());
    const std::string file = (dir / "progress.db").string();

    StoreOpenError error;
    if (auto store = SqliteStore::open(file, error)) return reportReadOnly(std::move(store));
    // Only damage allows the move. A file that is locked or unreadable may be perfectly good, so
    // it stays in place and the run goes on in memory.
    if (!error.corrupt) return memoryFallback("cannot open progress store " + file + ": " + error.reason);

    const std::string aside = file + freeAsideSuffix(file);
    // The main file first: until it has moved nothing is changed. Its -wal must
    // follow, or SQLite would replay the old pages into the fresh file.
    for (const char* companion : kCompanions) {
        std::string from = file + companion;
        // A missing companion is normal and skipped. The main file is exempt from that test, so if
        // it has vanished the rename fails and is reported.
        if (*companion && fs::symlink_status(from, ec).type() == fs::file_type::not_found) continue;
        fs::rename(from, aside + companion, ec);
        if (ec)
            return memoryFallback("progress store " + file + " is damaged (" + error.reason +
                                  ") and could not be moved to " + aside + companion + ": " + ec.message());
    }
    log::error("progress store " + file + " is damaged (" + error.reason + "); moved it to " + aside +
               " and started with empty progress");

    StoreOpenError fresh;
    if (auto store = SqliteStore::open(file, fresh)) return reportReadOnly(std::move(store));
    return memoryFallback("cannot create a fresh progress store " + file + ": " + fresh.reason);
}

std::unique_ptr<ProgressStore> readProgressStore(const std::string& folder, std::string& error) {
    const std::string file = (fs::path(folder.empty() ? "." : folder) / "progress.db").string();
    std::error_code ec;
    // A read-only open would fail on a missing file, so absence is answered first, with a plain
    // MemoryStore that is not marked unsaved.
    if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return std::make_unique<MemoryStore>();
    StoreOpenError why;
    if (auto store = SqliteStore::open(file, why, 2000, true)) return store;
    error = "progress store " + file + (why.corrupt ? " is damaged: " : " cannot be read: ") + why.reason +
            "; it was left as it is";
    return nullptr;
}

}  // namespace engine
