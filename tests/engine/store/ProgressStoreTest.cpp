#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

#include "engine/core/Log.h"
#include "engine/store/ProgressStore.h"
#include "engine/store/StoreTestSupport.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

}  // namespace

// --- behaviour shared by both implementations --------------------------------

struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<ProgressStore>(const TempDir&)> open;
};

// GoogleTest finds this by argument lookup and prints the name; without it a failing parameter is
// shown as raw bytes.
void PrintTo(const StoreKind& kind, std::ostream* os) { *os << kind.name; }

class EveryStore : public ::testing::TestWithParam<StoreKind> {
protected:
    TempDir dir;
    // Must stay below dir: members are built in order and destroyed in reverse, so the folder
    // exists before the store opens and the store closes before dir goes.
    std::unique_ptr<ProgressStore> store = GetParam().open(dir);
};

TEST_P(EveryStore, AbsentKeysReadZeroAndWritesReadBackAtOnce) {
    EXPECT_EQ(store->getInt("coin"), 0);
    EXPECT_FALSE(store->has("coin"));
    store->setInt("coin", 0);  // a stored zero is still a key
    EXPECT_TRUE(store->has("coin"));
    // The limits of int catch narrowing, and the final 5 catches a store that wrongly skips a
    // value it has seen before.
    for (int value : {5, -3, INT_MAX, INT_MIN, 5}) {
        store->setInt("coin", value);
        EXPECT_EQ(store->getInt("coin"), value);
    }
    // A prefix of a stored key and a longer key starting with it must both count as absent.
    EXPECT_EQ(store->getInt("coi"), 0);
    EXPECT_EQ(store->getInt("coin2"), 0);

    store->setInts({{"coin", 7}, {"level", 2}, {"coin", 8}});  // the later write of a key wins
    EXPECT_EQ(store->getInt("coin"), 8);
    EXPECT_EQ(store->getInt("level"), 2);
}

TEST_P(EveryStore, AllIsSortedByKeyAndDeleteAllEmptiesIt) {
    // Each value is the length of its key, so a value attached to the wrong key shows up. Order is
    // by byte: 'Z' comes before 'c', '0' before 'A', and Level10 before Level2 because '1' is less
    // than '2'.
    for (const char* key : {"zombie0", "coin", "level", "Zebra", "zombieAtkLevel10", "zombieAtkLevel2"})
        store->setInt(key, static_cast<int>(std::string(key).size()));
    store->setInt("level", 42);
    std::vector<std::pair<std::string, int>> expected{
        {"Zebra", 5},           {"coin", 4}, {"level", 42}, {"zombie0", 7}, {"zombieAtkLevel10", 16},
        {"zombieAtkLevel2", 15}};
    EXPECT_EQ(store->all(), expected);

    store->deleteAll();
    EXPECT_TRUE(store->all().empty());
    EXPECT_FALSE(store->has("level"));
    EXPECT_EQ(store->getInt("level"), 0);
    store->setInt("level", 1);  // still usable afterwards
    EXPECT_EQ(store->getInt("level"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Store, EveryStore,
    ::testing::Values(StoreKind{"Memory", [](const TempDir&) { return std::make_unique<MemoryStore>(); }},
                      StoreKind{"Sqlite", [](const TempDir& d) { return openProgressStore(d.str()); }}),
    [](const auto& param) { return std::string(param.param.name); });

// --- SQLite file ---------------------------------------------------------------

TEST(SqliteStore, ReopenKeepsEveryValueAndKeysAreDataNotSql) {
    TempDir dir;
    // Keys that break a careless statement or binding: a quote that would end an SQL literal,
    // UTF-8 bytes, and an embedded NUL. That last one needs the explicit length 8, or the string
    // would stop at "nul".
    const std::vector<std::pair<std::string, int>> values{
        {"", 9},
        {"'); DROP TABLE progress; --", 1},
        {"coin", INT_MAX},
        {"level", INT_MIN},
        {"with space", -1},
        {"\xc3\xa9t\xc3\xa9", 77},
        {std::string("nul\0byte", 8), 3},
    };
    {
        // This scope ends the first store before the file is opened again, so the second one has
        // to read everything from disk.
        LogCapture log;
        auto store = openProgressStore(dir.file("nested/deeper"));
        ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
        for (const auto& [key, value] : values) store->setInt(key, value);
        store->setInt("coin", 1);
        store->setInt("coin", INT_MAX);  // the last write wins
        EXPECT_EQ(log.count(LogLevel::Error), 0);
    }
    LogCapture log;
    auto store = openProgressStore(dir.file("nested/deeper"));
    auto sorted = values;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(store->all(), sorted);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_TRUE(asideFiles(dir).empty());
}

TEST(SqliteStore, DeleteAllIsDurable) {
    TempDir dir;
    // The temporary store is destroyed at the end of this statement, which closes the file before
    // the next open.
    openProgressStore(dir.str())->setInt("coin", 5);
    {
        auto store = openProgressStore(dir.str());
        ASSERT_EQ(store->getInt("coin"), 5);
        store->deleteAll();
        // Written after the deletion in the same session, so the reopened file must show both that
        // coin is gone and that later writes still land.
        store->setInt("level", 2);
    }
    auto store = openProgressStore(dir.str());
    EXPECT_EQ(store->all(), (std::vector<std::pair<std::string, int>>{{"level", 2}}));
}

TEST(SqliteStore, FileUsesWalWithTheExpectedTable) {
    TempDir dir;
    openProgressStore(dir.str())->setInt("coin", 5);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("progress.db").c_str(), &db), SQLITE_OK);
    // Returns the first column of the first row, or an empty string if the statement fails or has
    // no row. Finalizing a null statement does nothing, so the failure path needs no branch.
    auto text = [&](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return out;
    };
    // WAL mode is recorded in the database file, so this separate connection sees what the store
    // chose.
    EXPECT_EQ(text("PRAGMA journal_mode"), "wal");
    // typeof reports how the value is really stored; a number saved as text would give "text:5".
    EXPECT_EQ(text("SELECT typeof(value) || ':' || value FROM progress WHERE key = 'coin'"), "integer:5");
    sqlite3_close(db);
}

// The child acknowledges each batch on a pipe once setInts returned; whatever it
// acknowledged before the kill must be in the file, and a batch cut by the kill
// must be there whole or not at all (as a win's coins and level are). The kill
// comes a little after the last acknowledgement read, so that it lands at a
// different point of the child's write each round.
void killRound(useconds_t delayUs) {
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        log::setStderrEnabled(false);
        auto store = openProgressStore(dir.str());
        for (int i = 0; i < 1000000; ++i) {
            const std::string key = "k" + std::to_string(i);
            // The value i * 7 + 1 is never 0, so a lost key, which reads as 0, cannot pass for a
            // saved one. "last" travels in the same batch and tells the parent how far the file
            // got.
            store->setInts({{key, i * 7 + 1}, {"last", i}});
            char line[16];
            int n = std::snprintf(line, sizeof line, "%d\n", i);
            // The child leaves through _exit or the kill, never by returning. Otherwise it would
            // destroy its copy of dir and carry on running the parent's tests.
            if (write(fds[1], line, n) != n) _exit(3);
        }
        _exit(0);
    }
    // The parent must drop its own write end, or fgets would never see end of file once the child
    // is dead.
    close(fds[1]);
    std::FILE* acks = fdopen(fds[0], "r");
    ASSERT_NE(acks, nullptr);
    const int killAfter = 150;
    int acknowledged = 0;
    char line[16];
    while (std::fgets(line, sizeof line, acks)) {
        ASSERT_EQ(std::atoi(line), acknowledged);
        // Equality makes the kill happen once. The loop then keeps draining acknowledgements
        // already in the pipe, since those batches are promised to be saved too.
        if (++acknowledged == killAfter) {
            usleep(delayUs);
            kill(child, SIGKILL);
        }
    }
    std::fclose(acks);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An ordinary exit would mean that no write was interrupted, and the round would prove
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended before the kill";
    ASSERT_GE(acknowledged, killAfter);

    LogCapture log;
    auto store = openProgressStore(dir.str());
    ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    const int last = store->getInt("last");
    // Acknowledgements count from 0, so 153 of them mean batch 152 was confirmed. "last" may be
    // higher, because a batch can be committed before its acknowledgement is sent.
    EXPECT_GE(last, acknowledged - 1);
    int missing = 0;
    // The comparison adds 1 for each wrong or absent key, so a single failure reports the total
    // and not hundreds of lines.
    for (int i = 0; i <= last; ++i) missing += store->getInt("k" + std::to_string(i)) != i * 7 + 1;
    EXPECT_EQ(missing, 0) << "of " << last + 1 << " saved batches";
    // If the key of the next batch were present while "last" still named the one before, the two
    // writes would not have been one transaction.
    EXPECT_FALSE(store->has("k" + std::to_string(last + 1))) << "half a batch was saved";
}

TEST(SqliteStore, EveryAcknowledgedBatchSurvivesSigkillWholeOrNotAtAll) {
    for (useconds_t delayUs : {0u, 37u, 110u, 260u, 530u, 1100u, 2300u}) {
        SCOPED_TRACE(delayUs);
        killRound(delayUs);
    }
}

TEST(SqliteStore, FailedWriteIsLoggedKeptInMemoryAndRetriedByTheNextWrite) {
    TempDir dir;
    const std::string file = dir.file("progress.db");
    StoreOpenError error;
    auto store = SqliteStore::open(file, error, 20);
    ASSERT_NE(store, nullptr) << error.reason;
    store->setInt("coin", 1);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture log;
        store->setInts({{"coin", 2}, {"level", 3}});
        EXPECT_EQ(store->getInt("coin"), 2);
        EXPECT_EQ(store->getInt("level"), 3);
        EXPECT_EQ(store->failedWrites(), 1u);
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_TRUE(log.contains(LogLevel::Error, file));
        EXPECT_TRUE(log.contains(LogLevel::Error, "'coin'"));
        EXPECT_TRUE(log.contains(LogLevel::Error, "'level'"));
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    store->setInt("coin", 2);  // same value, but it never reached the disk
    EXPECT_EQ(store->failedWrites(), 1u);
    store.reset();
    auto reopened = openProgressStore(dir.str());
    EXPECT_EQ(reopened->getInt("coin"), 2);
    // The failed batch went with the next write whole: not the coin without the level.
    EXPECT_EQ(reopened->getInt("level"), 3);
}

TEST(SqliteStore, ValuesThatAreNotInt32ReadAsZeroWithoutMovingTheFile) {
    TempDir dir;
    openProgressStore(dir.str())->setInt("coin", 5);
    // SQLite keeps text and fractions as they are even in an INTEGER column, so these rows can
    // exist. 1099511627776 is a valid 64-bit integer but too large for an int.
    rawExec(dir.file("progress.db"),
            "INSERT INTO progress VALUES('text', 'abc'), ('huge', 1099511627776), ('real', 1.5)");
    LogCapture log;
    auto store = openProgressStore(dir.str());
    // The unusable rows are left out of the list, not shown as zeros, and each one is named in the
    // log.
    EXPECT_EQ(store->all(), (std::vector<std::pair<std::string, int>>{{"coin", 5}}));
    for (const char* key : {"'text'", "'huge'", "'real'"}) EXPECT_TRUE(log.contains(LogLevel::Error, key)) << key;
    EXPECT_TRUE(asideFiles(dir).empty());
    store->setInt("huge", 3);  // overwritable like any key
    store.reset();
    EXPECT_EQ(openProgressStore(dir.str())->getInt("huge"), 3);
}

// --- recovery ------------------------------------------------------------------

TEST(OpenProgressStore, GarbageFileIsMovedAsideWithItsWalAndAFreshStoreStarts) {
    TempDir dir;
    const std::string file = dir.file("progress.db");
    // Different seeds make the two contents differ, so the later comparisons would notice if the
    // database and its WAL had been swapped.
    const std::string bytes = garbage(5000, 1), walBytes = garbage(700, 2);
    writeBytes(file, bytes);
    writeBytes(file + "-wal", walBytes);

    LogCapture log;
    auto store = openProgressStore(dir.str());
    ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
    EXPECT_TRUE(store->all().empty());

    // SQLite may have made a -shm while looking; it goes aside too.
    auto aside = asideFiles(dir);
    ASSERT_GE(aside.size(), 2u);
    EXPECT_TRUE(std::regex_match(aside[0], std::regex(R"(progress\.db\.corrupt-\d{8}-\d{6})"))) << aside[0];
    EXPECT_EQ(aside[1], aside[0] + "-shm");
    EXPECT_EQ(aside.back(), aside[0] + "-wal");
    // Compared as a whole: a difference is clearer in the name than in 5000 bytes.
    EXPECT_TRUE(readBytes(dir.file(aside[0])) == bytes) << aside[0] << " changed";
    EXPECT_TRUE(readBytes(dir.file(aside.back())) == walBytes) << aside.back() << " changed";
    ASSERT_EQ(log.count(LogLevel::Error), 1);
    const std::string& message = log.entries().back().message;
    // The trailing space matters: the new path also begins with the old one, so without it the new
    // path alone would satisfy this check.
    EXPECT_NE(message.find(file + " "), std::string::npos) << message;
    EXPECT_NE(message.find(dir.file(aside[0])), std::string::npos) << message;

    store->setInt("coin", 4);  // the fresh file is a working store
    store.reset();
    EXPECT_EQ(openProgressStore(dir.str())->getInt("coin"), 4);
}

TEST(OpenProgressStore, DamagedFilesOfEveryKindAreMovedAsideNeverOverwritten) {
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> damage;
    };
    const std::vector<Case> cases{
        {"garbage", [](const std::string& f) { writeBytes(f, garbage(4096, 3)); }},
        {"sqlite header, garbage pages",
         [](const std::string& f) { writeBytes(f, std::string("SQLite format 3", 16) + garbage(8000, 4)); }},
        {"value column of the wrong type",
         [](const std::string& f) { rawExec(f, "CREATE TABLE progress(key TEXT PRIMARY KEY, value TEXT)"); }},
        {"extra column",
         [](const std::string& f) {
             rawExec(f, "CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER NOT NULL, note TEXT)");
         }},
        {"key not the primary key",
         [](const std::string& f) { rawExec(f, "CREATE TABLE progress(key TEXT, value INTEGER NOT NULL)"); }},
        {"another program's database",
         [](const std::string& f) { rawExec(f, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine')"); }},
        {"another table beside the progress table",
         [](const std::string& f) {
             rawExec(f, "CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER NOT NULL); CREATE TABLE notes(t)");
         }},
        {"another program's application id",
         [](const std::string& f) {
             rawExec(f, "PRAGMA application_id=7; CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
         }},
        {"broken b-tree",
         [](const std::string& f) {
             {
                 auto store = openProgressStore(fs::path(f).parent_path().string());
                 for (int i = 0; i < 400; ++i) store->setInt("key" + std::to_string(i), i);
             }
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(4096 * 2 + 8);
             io << garbage(600, 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.file("progress.db");
        std::vector<std::string> damaged;
        for (int round = 0; round < 2; ++round) {  // twice: the second must not replace the first
            if (round == 1) fs::remove(file);
            c.damage(file);
            damaged.push_back(readBytes(file));
            LogCapture log;
            auto store = openProgressStore(dir.str());
            EXPECT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
            EXPECT_TRUE(store->all().empty());
            EXPECT_TRUE(log.contains(LogLevel::Error, file));
        }
        std::vector<std::string> aside;
        for (const std::string& name : asideFiles(dir))
            if (name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos)
                aside.push_back(readBytes(dir.file(name)));
        std::sort(aside.begin(), aside.end());
        std::sort(damaged.begin(), damaged.end());
        EXPECT_TRUE(aside == damaged) << aside.size() << " files aside, their bytes not as damaged";
    }
}

TEST(OpenProgressStore, ReadOnlyFileIsReportedAtOpenAndItsWritesCountAsFailed) {
    TempDir dir;
    openProgressStore(dir.str())->setInt("coin", 5);
    const std::string file = dir.file("progress.db");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir.path(), fs::perms::all);  // readers may still make the -shm file
    const std::string before = readBytes(file);
    int code = inUnprivilegedChild([&] {
        LogCapture log;
        auto store = openProgressStore(dir.str());
        auto* sqlite = dynamic_cast<SqliteStore*>(store.get());
        if (!sqlite || !sqlite->readOnly()) return 1;
        if (log.count(LogLevel::Error) != 1 || !log.contains(LogLevel::Error, file) ||
            !log.contains(LogLevel::Error, "cannot be written"))
            return 2;
        if (store->getInt("coin") != 5) return 3;
        store->setInts({{"coin", 7}, {"level", 2}});
        store->setInt("speedLevel", 1);
        // The batch of two keys and the single write make two failures, while reads still see the
        // new value.
        if (store->getInt("coin") != 7 || store->failedWrites() != 2) return 4;
        // saved() reports what is on disk, coin 5, although getInt already returns 7.
        if (store->saved() != std::vector<std::pair<std::string, int>>{{"coin", 5}}) return 5;
        if (log.count(LogLevel::Error) != 1) return 6;  // said once, at the start
        return 0;
    });
    EXPECT_EQ(code, 0) << "1 not read-only, 2 not one error naming the file, 3 value not read, "
                          "4 writes not counted, 5 saved() shows unsaved values, 6 writes logged again";
    EXPECT_EQ(readBytes(file), before);
}

TEST(OpenProgressStore, UnreachableFileFallsBackToMemoryAndTouchesNothing) {
    TempDir dir;
    // A folder where the file should be: not a database, but nothing to rescue either.
    fs::create_directories(dir.path() / "blocked" / "progress.db" / "inside");
    // A file where the folder should be.
    writeBytes(dir.file("plainfile"), "x");

    // Three ways to be unreachable: the database path is a folder, the folder is a file, and the
    // folder would have to be created beneath a file.
    for (const std::string& folder : {dir.file("blocked"), dir.file("plainfile"), dir.file("plainfile/sub")}) {
        SCOPED_TRACE(folder);
        LogCapture log;
        auto store = openProgressStore(folder);
        ASSERT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr);
        EXPECT_TRUE(log.contains(LogLevel::Error, folder));
        store->setInt("coin", 3);
        EXPECT_EQ(store->getInt("coin"), 3);
        EXPECT_EQ(store->failedWrites(), 1u);  // a report must not claim it was saved
        EXPECT_TRUE(store->saved().empty());
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "blocked" / "progress.db" / "inside"));
    // One entry means progress.db alone: nothing was moved aside and no companion file was left
    // next to it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "blocked"), {}), 1);
    EXPECT_EQ(readBytes(dir.file("plainfile")), "x");
}
