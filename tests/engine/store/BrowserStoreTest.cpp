#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "StoreTestSupport.h"
#include "engine/core/Log.h"
#include "engine/store/BrowserStore.h"
#include "engine/store/ProgressStore.h"

using namespace engine;

namespace {

// localStorage as the store sees it: texts by name, refusals on demand.
class FakeStorage final : public TextStorage {
public:
    std::map<std::string, std::string> texts;
    bool refused = false, writesFail = false;
    int writes = 0;

    bool usable(std::string& why) override {
        if (refused) why = "blocked";
        return !refused;
    }
    std::optional<std::string> read(const std::string& name) override {
        auto it = texts.find(name);
        return it == texts.end() ? std::nullopt : std::optional(it->second);
    }
    bool write(const std::string& name, const std::string& text, std::string& why) override {
        if (writesFail) {
            why = "quota exceeded";
            return false;
        }
        ++writes;
        texts[name] = text;
        return true;
    }
};

using Values = std::vector<std::pair<std::string, int>>;

}  // namespace

TEST(BrowserStore, EveryWriteIsInTheStorageWhenItReturnsAndABatchIsOneWrite) {
    FakeStorage storage;
    LogCapture log;
    {
        auto store = openBrowserStore(storage, "");
        ASSERT_NE(dynamic_cast<BrowserStore*>(store.get()), nullptr);
        EXPECT_TRUE(store->unsavedNotice().empty());
        store->setInt("coins", 120);
        EXPECT_EQ(storage.writes, 1);
        store->setInt("coins", 120);  // unchanged: no write
        EXPECT_EQ(storage.writes, 1);
        store->setInts({{"coins", 20}, {"upgrade.speed", 3}, {"level", INT_MIN}});
        EXPECT_EQ(storage.writes, 2);
        store->setInt("\xc3\xa9t\xc3\xa9 \"quoted\"", INT_MAX);
        // Nothing held back: a second store opened now (the tab closed and reopened) has it all.
        auto reopened = openBrowserStore(storage, "");
        EXPECT_EQ(reopened->all(), store->all());
    }
    auto store = openBrowserStore(storage, "");
    EXPECT_EQ(store->all(), (Values{{"coins", 20}, {"level", INT_MIN}, {"upgrade.speed", 3}, {"\xc3\xa9t\xc3\xa9 \"quoted\"", INT_MAX}}));
    store->deleteAll();
    EXPECT_TRUE(openBrowserStore(storage, "")->all().empty());
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(BrowserStore, RefusedStorageStillPlaysAndTellsThePlayer) {
    FakeStorage storage;
    storage.refused = true;
    LogCapture log;
    auto store = openBrowserStore(storage, "");
    ASSERT_NE(store, nullptr);
    EXPECT_NE(store->unsavedNotice().find("will not be kept"), std::string::npos) << store->unsavedNotice();
    store->setInt("coins", 5);
    EXPECT_EQ(store->getInt("coins"), 5);  // the run goes on with it
    EXPECT_EQ(store->failedWrites(), 1u);
    EXPECT_TRUE(store->saved().empty());
    EXPECT_TRUE(storage.texts.empty());
    EXPECT_TRUE(log.contains(LogLevel::Error, "blocked"));
}

TEST(BrowserStore, AWriteTheStorageRefusesShowsTheNoticeUntilOneLandsAgain) {
    FakeStorage storage;
    LogCapture log;
    auto store = openBrowserStore(storage, "");
    store->setInt("coins", 10);
    storage.writesFail = true;
    store->setInts({{"coins", 30}, {"level", 2}});
    EXPECT_EQ(store->failedWrites(), 1u);
    EXPECT_EQ(store->getInt("coins"), 30);
    EXPECT_EQ(store->saved(), (Values{{"coins", 10}}));
    EXPECT_FALSE(store->unsavedNotice().empty());
    EXPECT_TRUE(log.contains(LogLevel::Error, "'coins' = 30, 'level' = 2"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "quota exceeded"));
    // The same values again are still owed to the storage: they are written, not skipped.
    storage.writesFail = false;
    store->setInts({{"coins", 30}, {"level", 2}});
    EXPECT_EQ(store->saved(), (Values{{"coins", 30}, {"level", 2}}));
    EXPECT_TRUE(store->unsavedNotice().empty());
    EXPECT_EQ(openBrowserStore(storage, "")->all(), (Values{{"coins", 30}, {"level", 2}}));
}

TEST(BrowserStore, ADamagedRecordIsKeptAsideAndTheGameStartsEmpty) {
    struct Case {
        const char* name;
        std::string text;
        const char* why;
    };
    const Case cases[] = {
        {"not JSON", "{\"format\": \"shamble-progress\", \"vers", "not JSON"},
        {"another format", R"({"format": "other", "version": 1, "values": {}})", "format"},
        {"a later version", R"({"format": "shamble-progress", "version": 2, "values": {}})", "version"},
        {"values not an object", R"({"format": "shamble-progress", "version": 1, "values": [1, 2]})", "values"},
        {"a bare number", "42", "format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStorage storage;
        storage.texts[BrowserStore::kProgressName] = c.text;
        LogCapture log;
        auto store = openBrowserStore(storage, "");
        EXPECT_TRUE(store->all().empty());
        EXPECT_EQ(storage.texts["shamble.progress.damaged"], c.text);
        EXPECT_TRUE(log.contains(LogLevel::Error, c.why));
        store->setInt("coins", 1);
        EXPECT_EQ(openBrowserStore(storage, "")->getInt("coins"), 1);
        EXPECT_EQ(storage.texts["shamble.progress.damaged"], c.text);  // the player's copy stays
    }
    // With nowhere to keep it aside, it is not overwritten either.
    FakeStorage storage;
    storage.texts[BrowserStore::kProgressName] = "garbage";
    storage.writesFail = true;
    LogCapture log;
    auto store = openBrowserStore(storage, "");
    EXPECT_FALSE(store->unsavedNotice().empty());
    store->setInt("coins", 1);
    EXPECT_EQ(storage.texts[BrowserStore::kProgressName], "garbage");
}

TEST(BrowserStore, ValuesThatAreNotIntegersReadAsZeroAndTheRestLoad) {
    FakeStorage storage;
    storage.texts[BrowserStore::kProgressName] =
        R"({"format": "shamble-progress", "version": 1, "values": {"coins": 7, "big": 2147483648,
            "small": -2147483649, "huge": 18446744073709551615, "half": 1.5, "word": "x", "none": null, "level": -3}})";
    LogCapture log;
    auto store = openBrowserStore(storage, "");
    EXPECT_EQ(store->all(), (Values{{"coins", 7}, {"level", -3}}));
    for (const char* key : {"'big' = 2147483648", "'small'", "'huge'", "'half' = 1.5", "'word'", "'none'"})
        EXPECT_TRUE(log.contains(LogLevel::Error, key)) << key;
}

TEST(BrowserStore, TheOlderStoresProgressIsCopiedOnceAndItsFileLeftAsItWas) {
    TempDir dir;
    {
        auto old = openProgressStore(dir.str());
        old->setInts({{"coins", 450}, {"level", 6}});
    }
    const auto before = folderContents(dir);
    FakeStorage storage;
    {
        LogCapture log;
        auto store = openBrowserStore(storage, dir.str());
        EXPECT_EQ(store->all(), (Values{{"coins", 450}, {"level", 6}}));
        EXPECT_EQ(store->saved(), store->all());
        EXPECT_TRUE(log.contains(LogLevel::Info, "copied 2 keys"));
        store->setInt("coins", 400);  // spent in the browser
    }
    EXPECT_EQ(folderContents(dir), before);
    // The next start reads the browser's copy, not the old file again.
    auto store = openBrowserStore(storage, dir.str());
    EXPECT_EQ(store->getInt("coins"), 400);

    // A damaged old file starts empty and stays where it is.
    TempDir damaged;
    writeBytes(damaged.file("progress.db"), garbage(4096, 3));
    FakeStorage fresh;
    LogCapture log;
    EXPECT_TRUE(openBrowserStore(fresh, damaged.str())->all().empty());
    EXPECT_EQ(readBytes(damaged.file("progress.db")), garbage(4096, 3));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}
