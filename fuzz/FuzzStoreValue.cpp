// The store command's values: whatever `set` accepts reads back as the number
// the text spells, and nothing else changes the store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/store/ProgressStore.h"
#include "engine/store/StoreCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::MemoryStore store;
    std::ostringstream out, err;
    const int code = engine::runStoreCommand({"set", "k", text}, store, out, err);
    if (code == 0) {
        // Accepted: optional '+', an optional '-', digits; the value is what they spell.
        const long long spelled = std::strtoll(text.c_str() + (text[0] == '+'), nullptr, 10);
        if (store.getInt("k") != spelled) std::abort();
    } else if (code != 2 || store.has("k")) {
        std::abort();
    }
    out.str("");
    engine::runStoreCommand({"get", text}, store, out, err);
    return 0;
}
