#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "engine/core/Log.h"
#include "engine/store/ProgressStore.h"
#include "engine/store/StoreTestSupport.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using Values = std::vector<std::pair<std::string, int>>;

SqliteStore* asSqlite(const std::unique_ptr<ProgressStore>& store) { return dynamic_cast<SqliteStore*>(store.get()); }

// Writes `values` in a child that is then killed with SIGKILL, so the folder is
// left as a crash leaves it: the last writes in the -wal, a -shm beside it.
void writeAndKill(const TempDir& dir, const Values& values) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        log::setStderrEnabled(false);
        auto store = openProgressStore(dir.str());
        for (const auto& [key, value] : values) store->setInt(key, value);
        char done = store->failedWrites() == 0 ? 'y' : 'n';
        if (write(fds[1], &done, 1) != 1) _exit(3);
        pause();
        _exit(0);
    }
    close(fds[1]);
    char done = 0;
    ASSERT_EQ(read(fds[0], &done, 1), 1);
    close(fds[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(done, 'y');
    ASSERT_GT(fs::file_size(dir.file("progress.db-wal")), 0u) << "the kill left no log to replay";
}

// The -wal of a database whose connection is still open, as a copy: the log a
// crash would leave, of a store or of some other program's database.
std::string liveLog(const std::function<void(const std::string& file, sqlite3* db)>& fill) {
    TempDir other;
    const std::string file = other.file("progress.db");
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    fill(file, db);
    std::string bytes = readBytes(file + "-wal");
    sqlite3_close(db);
    EXPECT_FALSE(bytes.empty());
    return bytes;
}

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
}

}  // namespace

// --- one writer per folder -------------------------------------------------------

// Each store keeps its own copy of the values, so a second writer would put its
// stale copy back over the first one's saves.
TEST(StoreOwnership, ASecondStoreOnTheFolderShowsItsProgressAndNeverWritesIt) {
    TempDir dir;
    const std::string file = dir.file("progress.db");
    auto first = openProgressStore(dir.str());
    first->setInts({{"coin", 5}, {"level", 2}});

    LogCapture log;
    auto second = openProgressStore(dir.str());
    ASSERT_NE(asSqlite(second), nullptr);
    EXPECT_TRUE(asSqlite(second)->readOnly());
    EXPECT_EQ(second->all(), (Values{{"coin", 5}, {"level", 2}}));
    EXPECT_NE(second->unsavedNotice().find("another Shamble"), std::string::npos) << second->unsavedNotice();
    EXPECT_TRUE(log.contains(LogLevel::Error, file));
    EXPECT_TRUE(log.contains(LogLevel::Error, "another shamble process"));
    EXPECT_TRUE(first->unsavedNotice().empty());

    first->setInt("coin", 6);  // the first one's purchase...
    second->setInts({{"coin", 999}, {"level", 3}});  // ...and the second one's win, on its old copy
    EXPECT_EQ(first->failedWrites(), 0u);
    EXPECT_EQ(second->failedWrites(), 1u);
    EXPECT_EQ(second->saved(), (Values{{"coin", 5}, {"level", 2}}));  // a report shows what is on disk
    second.reset();
    first.reset();

    auto reopened = openProgressStore(dir.str());
    EXPECT_FALSE(asSqlite(reopened)->readOnly()) << "the lock outlived its store";
    EXPECT_TRUE(reopened->unsavedNotice().empty());
    EXPECT_EQ(reopened->all(), (Values{{"coin", 6}, {"level", 2}}));
}

TEST(StoreOwnership, AKilledGameLeavesNoLockAndItsLastWritesAreReplayed) {
    TempDir dir;
    openProgressStore(dir.str())->setInt("coin", 1);  // in the main file
    writeAndKill(dir, {{"coin", 52}, {"level", 2}});  // only in its log

    LogCapture log;
    auto store = openProgressStore(dir.str());
    ASSERT_NE(asSqlite(store), nullptr);
    EXPECT_FALSE(asSqlite(store)->readOnly());
    EXPECT_EQ(store->all(), (Values{{"coin", 52}, {"level", 2}}));
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_TRUE(asideFiles(dir).empty());
}

// --- files that are not this store's ----------------------------------------------

TEST(StoreOwnership, ALogWrittenForAnotherFileIsSetAsideNeverReplayed) {
    struct Case {
        const char* name;
        std::function<std::string()> log;
    };
    const std::vector<Case> cases{
        {"another store's log",
         [] {
             TempDir other;
             auto store = openProgressStore(other.str());
             store->setInts({{"coin", 999999}, {"level", 9}});
             return readBytes(other.file("progress.db-wal"));
         }},
        {"another database's log, first page included",
         [] {
             return liveLog([](const std::string&, sqlite3* db) {
                 exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('hi')");
             });
         }},
        {"another database's log of one changed row",
         [] {
             return liveLog([](const std::string& file, sqlite3* db) {
                 rawExec(file, "PRAGMA journal_mode=WAL; CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER "
                               "NOT NULL); INSERT INTO progress VALUES('coin', 1)");
                 exec(db, "PRAGMA wal_autocheckpoint=0; UPDATE progress SET value = 999999");
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.file("progress.db");
        openProgressStore(dir.str())->setInts({{"coin", 52}, {"level", 2}});
        const std::string mine = readBytes(file), foreign = c.log();
        writeBytes(file + "-wal", foreign);

        LogCapture log;
        auto store = openProgressStore(dir.str());
        ASSERT_NE(asSqlite(store), nullptr);
        EXPECT_TRUE(store->all().empty());
        auto aside = asideFiles(dir);
        ASSERT_GE(aside.size(), 2u);
        EXPECT_TRUE(readBytes(dir.file(aside[0])) == mine) << aside[0] << " was written into";
        EXPECT_TRUE(readBytes(dir.file(aside.back())) == foreign) << aside.back() << " changed";
        ASSERT_EQ(log.count(LogLevel::Error), 1);
        const std::string& message = log.entries().back().message;
        EXPECT_NE(message.find(file + "-wal was not written for " + file), std::string::npos) << message;
        EXPECT_NE(message.find(dir.file(aside[0])), std::string::npos) << message;

        store->setInt("coin", 3);
        store.reset();
        EXPECT_EQ(openProgressStore(dir.str())->all(), (Values{{"coin", 3}}));
    }
}

// Files written before stores carried a stamp open as they are, a log of their
// own included, and are stamped from then on.
TEST(StoreOwnership, AStoreFromBeforeStampsKeepsItsProgressAndItsLog) {
    TempDir dir;
    const std::string file = dir.file("progress.db");
    const std::string schema = "PRAGMA journal_mode=WAL; CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER NOT "
                               "NULL); INSERT INTO progress VALUES('coin', 1)";
    std::string main, wal;
    liveLog([&](const std::string& other, sqlite3* db) {
        rawExec(other, schema);
        exec(db, "PRAGMA wal_autocheckpoint=0; INSERT INTO progress VALUES('level', 4); UPDATE progress SET value = 40 "
                 "WHERE key = 'coin'");
        main = readBytes(other);
        wal = readBytes(other + "-wal");
    });
    writeBytes(file, main);
    writeBytes(file + "-wal", wal);

    LogCapture log;
    EXPECT_EQ(openProgressStore(dir.str())->all(), (Values{{"coin", 40}, {"level", 4}}));
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_TRUE(asideFiles(dir).empty());
    writeAndKill(dir, {{"coin", 41}});  // a log written after the stamp is the store's own as well
    EXPECT_EQ(openProgressStore(dir.str())->all(), (Values{{"coin", 41}, {"level", 4}}));
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

// --- folders that cannot be written -----------------------------------------------

TEST(StoreOwnership, AFolderThatCannotBeWrittenShowsTheProgressItHolds) {
    for (bool lockFileThere : {false, true}) {
        SCOPED_TRACE(lockFileThere ? "lock file from an earlier run" : "no lock file");
        TempDir dir;
        openProgressStore(dir.str())->setInts({{"coin", 5}, {"level", 3}});
        if (!lockFileThere) fs::remove(dir.file("progress.db.lock"));
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        const auto before = folderContents(dir);
        int code = inUnprivilegedChild([&] {
            LogCapture log;
            auto store = openProgressStore(dir.str());
            auto* sqlite = asSqlite(store);
            if (!sqlite || !sqlite->readOnly()) return 1;
            if (store->all() != Values{{"coin", 5}, {"level", 3}}) return 2;
            if (store->unsavedNotice().find("cannot be written") == std::string::npos) return 3;
            if (log.count(LogLevel::Error) != 1 || !log.contains(LogLevel::Error, dir.file("progress.db"))) return 4;
            store->setInts({{"coin", 7}, {"level", 4}});
            if (store->failedWrites() != 1 || store->saved() != Values{{"coin", 5}, {"level", 3}}) return 5;
            return 0;
        });
        fs::permissions(dir.path(), fs::perms::all);
        EXPECT_EQ(code, 0) << "1 not opened read-only, 2 progress not shown, 3 no notice, 4 not one error naming "
                              "the file, 5 writes not counted or saved() not what is on disk";
        EXPECT_EQ(folderContents(dir), before);
    }
}

// --- looking only -------------------------------------------------------------------

TEST(ReadProgressStore, LookingCreatesAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> make;
        Values values;        // when it reads
        const char* error;    // when it does not
    };
    const std::vector<Case> cases{
        {"a store closed as usual",
         [](const TempDir& d) { openProgressStore(d.str())->setInts({{"coin", 5}, {"level", 2}}); },
         {{"coin", 5}, {"level", 2}}, nullptr},
        {"a store killed with its last writes in the log",
         [](const TempDir& d) {
             openProgressStore(d.str())->setInt("coin", 1);
             writeAndKill(d, {{"coin", 52}, {"level", 2}});
         },
         {{"coin", 52}, {"level", 2}}, nullptr},
        {"a store's log copied without its -shm",
         [](const TempDir& d) {
             openProgressStore(d.str())->setInt("coin", 1);
             writeAndKill(d, {{"coin", 52}, {"level", 2}});
             fs::remove(d.file("progress.db-shm"));
         },
         {{"coin", 52}, {"level", 2}}, nullptr},
        {"garbage", [](const TempDir& d) { writeBytes(d.file("progress.db"), garbage(4096, 7)); }, {}, "is damaged"},
        {"another program's database in WAL mode",
         [](const TempDir& d) { rawExec(d.file("progress.db"), "PRAGMA journal_mode=WAL; CREATE TABLE notes(t TEXT)"); },
         {}, "is damaged"},
        {"a store with another store's log",
         [](const TempDir& d) {
             openProgressStore(d.str())->setInt("coin", 5);
             TempDir other;
             auto store = openProgressStore(other.str());
             store->setInt("coin", 999999);
             writeBytes(d.file("progress.db-wal"), readBytes(other.file("progress.db-wal")));
             writeBytes(d.file("progress.db-shm"), readBytes(other.file("progress.db-shm")));
         },
         {}, "-wal was not written for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir);
        fs::remove(dir.file("progress.db.lock"));
        const auto before = folderContents(dir);
        std::vector<std::string> names;
        for (const auto& [name, bytes] : before) names.push_back(name);
        std::string error;
        auto store = readProgressStore(dir.str(), error);
        if (c.error) {
            EXPECT_EQ(store, nullptr);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            ASSERT_NE(store, nullptr) << error;
            EXPECT_EQ(store->all(), c.values);
        }
        store.reset();
        auto after = folderContents(dir);
        std::vector<std::string> namesAfter;
        for (auto& [name, bytes] : after) {
            namesAfter.push_back(name);
            // Reading a crashed store's log rebuilds its index in the -shm: that is its purpose.
            if (name == "progress.db-shm") {
                const std::string shm = name;  // clang before 16 cannot capture a structured binding
                bytes = std::find_if(before.begin(), before.end(), [&](auto& f) { return f.first == shm; })->second;
            }
        }
        EXPECT_EQ(namesAfter, names);
        EXPECT_TRUE(after == before) << "a file changed";
    }
}
