#pragma once

#include <string>

struct LevelStats;

// The figures of a won level as its panel shows them.
struct WinFigures {
    int timeMs = 0;   // game time from the level's start to the win
    int bites = 0;    // civilians the player's horde turned
    int kills = 0;    // rival zombies it knocked down
    int coins = 0;    // kill coins and the level's reward
    int bestMs = 0;   // the level's best time after this win
    bool newBest = false;
};

namespace winStats {
// A stored best of 0 or less is none; a best only ever gets shorter.
int keptBest(int storedMs, int timeMs);
WinFigures figures(const LevelStats& st, double wonAt, int reward, int storedBestMs);
// "1:23.4": minutes, seconds and tenths.
std::string clock(int ms);
std::string text(const WinFigures& f);
}  // namespace winStats
