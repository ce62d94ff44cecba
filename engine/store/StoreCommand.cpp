/*
 * Turns the words of a developer command into one call on a ProgressStore and an exit code. Each
 * verb is matched together with its exact argument count, and whatever matches nothing ends in the
 * usage text and code 2. Since writes return no status, success is judged by whether the store's
 * failure counter moved.
 */
#include "engine/store/StoreCommand.h"

#include <charconv>
#include <optional>
#include <ostream>

namespace engine {

namespace {

// Exactly a decimal int32: no spaces, fractions, exponents or trailing text.
std::optional<int> parseValue(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts a minus but no plus, so a leading plus is stepped over here.
    if (first != last && *first == '+') ++first;
    int value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // "1.5" stops at the dot, so end != last; 2147483648 gives an out-of-range error.
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

int usage(std::ostream& err) {
    err << "usage: " << storeCommandUsage() << '\n';
    return 2;
}

}  // namespace

const char* storeCommandUsage() { return "shamble store get KEY | set KEY VALUE | list | clear"; }

int runStoreCommand(const std::vector<std::string>& args, ProgressStore& store, std::ostream& out,
                    std::ostream& err) {
    if (args.empty()) return usage(err);
    const std::string& verb = args[0];
    // Must be read before the write, as written() compares against it; earlier failures then do
    // not count.
    const std::size_t failedBefore = store.failedWrites();
    auto written = [&] {
        if (store.failedWrites() == failedBefore) return 0;
        err << "store: the change was not saved (see the log)\n";
        return 1;
    };

    if (verb == "get" && args.size() == 2 && !args[1].empty()) {
        // An absent key prints 0 and still exits with 0.
        out << store.getInt(args[1]) << '\n';
        return 0;
    }
    if (verb == "set" && args.size() == 3 && !args[1].empty()) {
        std::optional<int> value = parseValue(args[2]);
        if (!value) {
            err << "store set: VALUE '" << args[2] << "' is not a whole number from -2147483648 to 2147483647\n";
            return 2;
        }
        store.setInt(args[1], *value);
        return written();
    }
    if (verb == "list" && args.size() == 1) {
        for (const auto& [key, value] : store.all()) out << key << ' ' << value << '\n';
        return 0;
    }
    if (verb == "clear" && args.size() == 1) {
        store.deleteAll();
        return written();
    }
    return usage(err);
}

}  // namespace engine
