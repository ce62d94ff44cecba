#pragma once

namespace engine {
class Engine;
}

// What happened in a level, for the run report and the balance runs.
struct LevelStats {
    explicit LevelStats(engine::Engine&) {}
    int kills = 0;          // units knocked to zero life
    int bites = 0;          // civilians turned
    int recruitments = 0;   // downed units taken into a horde
    int removedDeaths = 0;  // deaths that ended in removal
    int downedDeaths = 0;   // deaths that ended downed
    int coinsEarned = 0;    // kill coins of the player's horde
    int playerBites = 0;    // civilians turned by the player's horde
    int playerPeak = 0;     // the player's largest horde
    int skillUses = 0;      // heals and added zombies the player asked for
    int contactHits = 0;    // melee hits: on first touch and again while the touch lasts
    double startTime = 0;   // game seconds when the level began
    // The first outcome declared: "won" or "lost", and when (game seconds).
    const char* outcome = "none";
    double outcomeTime = 0;
    void declare(const char* what, double when) {
        if (outcome[0] != 'n') return;
        outcome = what;
        outcomeTime = when;
    }
};
