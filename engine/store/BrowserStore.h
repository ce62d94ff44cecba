#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/store/ProgressStore.h"

namespace engine {

// A few named texts the platform keeps, each write whole and finished when it
// returns: the page's localStorage, whose writes outlive a tab closed right after.
class TextStorage {
public:
    virtual ~TextStorage() = default;
    // False, with `why`, when nothing can be kept (site data blocked, a private window).
    virtual bool usable(std::string& why) = 0;
    virtual std::optional<std::string> read(const std::string& name) = 0;
    virtual bool write(const std::string& name, const std::string& text, std::string& why) = 0;
};

// The progress as one JSON text under kProgressName, rewritten whole by every change,
// so a batch lands whole or not at all. Reads come from memory.
class BrowserStore final : public ProgressStore {
public:
    static constexpr const char* kProgressName = "shamble.progress";

    BrowserStore(TextStorage& storage, std::map<std::string, int, std::less<>> values);

    int getInt(std::string_view key) const override;
    void setInt(std::string_view key, int value) override;
    using ProgressStore::setInts;
    void setInts(std::span<const StoreWrite> writes) override;
    void deleteAll() override;
    bool has(std::string_view key) const override;
    std::vector<std::pair<std::string, int>> all() const override;
    std::size_t failedWrites() const override { return failedWrites_; }
    std::vector<std::pair<std::string, int>> saved() const override { return {saved_.begin(), saved_.end()}; }

    // Writes every value; false (logged, the notice shown) when the storage refused.
    bool save(const std::string& what);

private:
    TextStorage& storage_;
    std::map<std::string, int, std::less<>> values_, saved_;
    std::size_t failedWrites_ = 0;
};

// The values as the store writes them, and back; nullopt with `why` for a text that
// is not a progress record. Keys whose value is not a 32-bit integer are left out,
// each named in `skipped`.
std::string progressText(const std::map<std::string, int, std::less<>>& values);
std::optional<std::map<std::string, int, std::less<>>> parseProgressText(const std::string& text, std::string& why,
                                                                        std::string& skipped);

// The game's store in `storage`. The first time there is no progress there, what the
// older SQLite store in `legacyFolder` holds is copied over (the old file is left as
// it is). A damaged record is kept aside under its name plus ".damaged" and the game
// starts empty; when the storage is refused, or the record can be neither read nor
// kept aside, the game plays on a MemoryStore whose notice says that progress will
// not be kept. `storage` outlives the store. Never null.
std::unique_ptr<ProgressStore> openBrowserStore(TextStorage& storage, const std::string& legacyFolder);

// The page's localStorage (the browser build only; elsewhere it is never usable).
TextStorage& pageStorage();
// Whether the build runs in a page at all: the browser build under node has none, and
// keeps its files as the native build does.
bool inPage();

}  // namespace engine
