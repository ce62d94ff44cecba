#include "game/menu/unlockNews.h"

namespace unlockNews {
std::vector<int> reached(const std::vector<int>& unlockLevel, int announcedUpTo, int level) {
    std::vector<int> out;
    for (size_t i = 0; i < unlockLevel.size(); ++i)
        if (unlockLevel[i] > announcedUpTo && unlockLevel[i] <= level) out.push_back(static_cast<int>(i));
    return out;
}

std::string message(const std::vector<int>& types, const std::vector<std::string>& names) {
    if (types.empty()) return {};
    std::string s = types.size() == 1 ? "New zombie unlocked: " : "New zombies unlocked: ";
    for (size_t i = 0; i < types.size(); ++i) {
        const auto t = static_cast<size_t>(types[i]);
        if (i) s += ", ";
        s += t < names.size() && !names[t].empty() ? names[t] : "type " + std::to_string(types[i]);
    }
    return s;
}
}  // namespace unlockNews
