#include "game/level/winStats.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Saturating.h"
#include "game/level/LevelStats.h"

namespace winStats {
int keptBest(int storedMs, int timeMs) { return storedMs > 0 && storedMs <= timeMs ? storedMs : timeMs; }

WinFigures figures(const LevelStats& st, double wonAt, int reward, int storedBestMs) {
    WinFigures f;
    const double ms = std::round((wonAt - st.startTime) * 1000);
    // The store holds 32-bit integers: a level played for weeks keeps the largest.
    f.timeMs = ms <= 0 ? 0 : ms >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(ms);
    f.bites = st.playerBites;
    f.kills = st.coinsEarned;
    f.coins = engine::saturatingAdd(st.coinsEarned, reward);
    f.bestMs = keptBest(storedBestMs, f.timeMs);
    f.newBest = f.bestMs == f.timeMs && (storedBestMs <= 0 || f.timeMs < storedBestMs);
    return f;
}

std::string clock(int ms) {
    const int tenths = ms / 100;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
    return buf;
}

std::string text(const WinFigures& f) {
    const std::string best = f.newBest ? "  <color=#9DFF6BFF>New best!</color>" : "";
    return "Time " + clock(f.timeMs) + "   Best " + clock(f.bestMs) + best + "\nBites " + std::to_string(f.bites) +
           "   Kills " + std::to_string(f.kills) + "   Coins +" + std::to_string(f.coins);
}
}  // namespace winStats
