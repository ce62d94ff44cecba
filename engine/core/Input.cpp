/*
 * Translates between Key values and their names through one table indexed by the enum's value.
 */
#include "engine/core/Input.h"

#include <cctype>

namespace engine {

namespace {
// Must follow Key's order: index 3 is "Return" for Key::Enter. The assert below checks only the
// count, so two swapped names would still compile.
constexpr const char* kNames[] = {
    "Delete", "Insert", "Escape", "Return", "Space", "Backspace", "Up", "Down", "Left", "Right", "W", "A", "S", "D",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Tab", "1", "2",
    "PadA", "PadB", "PadX", "PadY", "PadStart", "PadBack", "PadLeftShoulder", "PadRightShoulder",
    "PadUp", "PadDown", "PadLeft", "PadRight", "FocusLost"};
static_assert(std::size(kNames) == static_cast<size_t>(Key::Count));

// The unsigned char casts matter because tolower is undefined for negative values other than EOF.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}
}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    // SDL calls the main Enter key "Return"; both spellings are taken.
    if (sameIgnoringCase(name, "Enter")) return Key::Enter;
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (sameIgnoringCase(name, kNames[i])) return static_cast<Key>(i);
    return std::nullopt;
}

// Key::Count or anything beyond gives "?". Key::Enter gives "Return", which keyFromName also
// accepts.
const char* keyName(Key k) {
    size_t i = static_cast<size_t>(k);
    return i < std::size(kNames) ? kNames[i] : "?";
}

}  // namespace engine
