#include "engine/store/BrowserStore.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <vector>

// localStorage may throw on any access (site data blocked, a private window): every
// call catches, and the store hears a refusal rather than a page error.
EM_JS(int, shamble_storage_usable, (), {
    try {
        const s = window.localStorage;
        s.setItem('shamble.probe', '1');
        s.removeItem('shamble.probe');
        return 1;
    } catch (e) {
        return 0;
    }
});

// The length in UTF-8 bytes of the named text, -1 when there is none or it cannot be read.
EM_JS(int, shamble_storage_length, (const char* name), {
    try {
        const v = window.localStorage.getItem(UTF8ToString(name));
        return v === null ? -1 : lengthBytesUTF8(v);
    } catch (e) {
        return -1;
    }
});

EM_JS(int, shamble_storage_copy, (const char* name, char* out, int size), {
    try {
        const v = window.localStorage.getItem(UTF8ToString(name));
        if (v === null) return 0;
        stringToUTF8(v, out, size);
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, shamble_in_page, (), { return typeof window !== 'undefined' && typeof document !== 'undefined' ? 1 : 0; });

EM_JS(int, shamble_storage_write, (const char* name, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(name), UTF8ToString(text));
        return 1;
    } catch (e) {
        return 0;
    }
});
#endif

namespace engine {

namespace {

class PageStorage final : public TextStorage {
public:
    bool usable(std::string& why) override {
#ifdef __EMSCRIPTEN__
        if (shamble_storage_usable()) return true;
        why = "the browser refuses this page's storage (site data blocked or a private window)";
#else
        why = "there is no page storage outside the browser";
#endif
        return false;
    }

    std::optional<std::string> read(const std::string& name) override {
#ifdef __EMSCRIPTEN__
        const int length = shamble_storage_length(name.c_str());
        if (length < 0) return std::nullopt;
        std::vector<char> text(static_cast<std::size_t>(length) + 1);
        if (!shamble_storage_copy(name.c_str(), text.data(), length + 1)) return std::nullopt;
        return std::string(text.data(), static_cast<std::size_t>(length));
#else
        (void)name;
        return std::nullopt;
#endif
    }

    bool write(const std::string& name, const std::string& text, std::string& why) override {
#ifdef __EMSCRIPTEN__
        if (shamble_storage_write(name.c_str(), text.c_str())) return true;
        why = "the browser refused the write (storage full or blocked)";
#else
        (void)name, (void)text;
        why = "there is no page storage outside the browser";
#endif
        return false;
    }
};

}  // namespace

bool inPage() {
#ifdef __EMSCRIPTEN__
    return shamble_in_page() != 0;
#else
    return false;
#endif
}

TextStorage& pageStorage() {
    static PageStorage storage;
    return storage;
}

}  // namespace engine
