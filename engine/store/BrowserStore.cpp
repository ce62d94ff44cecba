#include "engine/store/BrowserStore.h"

#include <climits>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr const char* kFormat = "shamble-progress";
constexpr int kVersion = 1;
constexpr const char* kNoticeRefused = "Progress will not be kept in this window: the browser does not let this page store data";
constexpr const char* kNoticeFailed = "Progress will not be kept in this window: the browser refused to store it";
}  // namespace

std::string progressText(const std::map<std::string, int, std::less<>>& values) {
    nlohmann::json j = {{"format", kFormat}, {"version", kVersion}, {"values", nlohmann::json::object()}};
    for (const auto& [key, value] : values) j["values"][key] = value;
    // Keys come from the game, but a damaged one must not stop the save.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::map<std::string, int, std::less<>>> parseProgressText(const std::string& text, std::string& why,
                                                                        std::string& skipped) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        why = "it is not JSON";
        return std::nullopt;
    }
    if (!j.is_object() || j.value("format", nlohmann::json()) != kFormat) {
        why = std::string("it has no \"format\": \"") + kFormat + "\"";
        return std::nullopt;
    }
    if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<long long>() != kVersion) {
        why = "its \"version\" is not " + std::to_string(kVersion);
        return std::nullopt;
    }
    if (!j.contains("values") || !j["values"].is_object()) {
        why = "its \"values\" is not an object";
        return std::nullopt;
    }
    std::map<std::string, int, std::less<>> values;
    for (const auto& [key, value] : j["values"].items()) {
        const bool whole = value.is_number_integer();
        const long long n = whole ? value.get<long long>() : 0;
        if (!whole || n < INT_MIN || n > INT_MAX || (value.is_number_unsigned() && value.get<unsigned long long>() > INT_MAX)) {
            skipped += (skipped.empty() ? "'" : ", '") + key + "' = " + value.dump();
            continue;
        }
        values.emplace(key, static_cast<int>(n));
    }
    return values;
}

BrowserStore::BrowserStore(TextStorage& storage, std::map<std::string, int, std::less<>> values)
    : storage_(storage), values_(std::move(values)), saved_(values_) {}

int BrowserStore::getInt(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

bool BrowserStore::has(std::string_view key) const { return values_.find(key) != values_.end(); }

std::vector<std::pair<std::string, int>> BrowserStore::all() const { return {values_.begin(), values_.end()}; }

void BrowserStore::setInt(std::string_view key, int value) {
    const StoreWrite write{key, value};
    setInts(std::span(&write, 1));
}

void BrowserStore::setInts(std::span<const StoreWrite> writes) {
    std::string what;
    for (const StoreWrite& w : writes) {
        auto it = values_.find(w.key);
        if (it == values_.end()) it = values_.emplace(std::string(w.key), w.value).first;
        it->second = w.value;
        what += (what.empty() ? "'" : ", '") + std::string(w.key) + "' = " + std::to_string(w.value);
    }
    // Callers may set the same values every frame; only a change costs a write.
    if (values_ == saved_) return;
    if (!save(what)) ++failedWrites_;
}

void BrowserStore::deleteAll() {
    values_.clear();
    if (!save("the deletion of all keys")) ++failedWrites_;
}

bool BrowserStore::save(const std::string& what) {
    std::string why;
    if (!storage_.write(kProgressName, progressText(values_), why)) {
        log::error(std::string("progress in the browser's storage: could not save ") + what + ": " + why +
                   "; kept in memory for this run only");
        setUnsavedNotice(kNoticeFailed);
        return false;
    }
    saved_ = values_;
    // Everything is written whole, so one write that lands saves what earlier ones missed.
    setUnsavedNotice("");
    return true;
}

namespace {

std::unique_ptr<ProgressStore> unkept(const std::string& why) {
    log::error("progress in the browser's storage: " + why + "; progress will not be kept this run");
    auto store = std::make_unique<MemoryStore>(true);
    store->setUnsavedNotice(kNoticeRefused);
    return store;
}

// What the older store left in the folder, if anything.
std::map<std::string, int, std::less<>> legacyValues(const std::string& folder) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::exists(std::filesystem::path(folder) / "progress.db", ec)) return {};
    std::string why;
    auto old = readProgressStore(folder, why);
    if (!old) {
        log::error(why + "; starting with empty progress");
        return {};
    }
    std::map<std::string, int, std::less<>> values;
    for (auto& [key, value] : old->all()) values.emplace(std::move(key), value);
    return values;
}

}  // namespace

std::unique_ptr<ProgressStore> openBrowserStore(TextStorage& storage, const std::string& legacyFolder) {
    std::string why;
    if (!storage.usable(why)) return unkept(why);
    const std::optional<std::string> text = storage.read(BrowserStore::kProgressName);
    if (!text) {
        auto values = legacyValues(legacyFolder);
        const bool moved = !values.empty();
        auto store = std::make_unique<BrowserStore>(storage, std::move(values));
        // Written at once, so the copy is made only the first time.
        if (moved && store->save("the progress kept in " + legacyFolder)) {
            log::info("progress: copied " + std::to_string(store->all().size()) + " keys from " + legacyFolder +
                      "/progress.db into the browser's storage; the old file is left as it was");
        }
        return store;
    }
    std::string skipped;
    if (auto values = parseProgressText(*text, why, skipped)) {
        if (!skipped.empty())
            log::error(std::string("progress in the browser's storage: ignoring ") + skipped +
                       ", not 32-bit integers; they read as 0");
        return std::make_unique<BrowserStore>(storage, std::move(*values));
    }
    // Never overwrite what the player had: keep it aside first, or keep nothing this run.
    const std::string aside = std::string(BrowserStore::kProgressName) + ".damaged";
    std::string keepWhy;
    if (!storage.write(aside, *text, keepWhy))
        return unkept("the stored progress is damaged (" + why + ") and could not be kept aside under " + aside +
                      ": " + keepWhy);
    log::error("progress in the browser's storage is damaged (" + why + "); kept it under " + aside +
               " and started with empty progress");
    return std::make_unique<BrowserStore>(storage, std::map<std::string, int, std::less<>>{});
}

}  // namespace engine
