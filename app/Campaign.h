#pragma once

#include <ostream>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct CampaignOptions {
    int seeds = 5;
    int firstSeed = 1;     // seeds firstSeed .. firstSeed + seeds - 1: tune on one set, report on another
    int levels = 10;
    double seconds = 300;  // per attempt
    int attempts = 3;      // tries at a level before a seed's campaign ends there
    int jobs = 1;          // seeds played at once, each in a process of its own
    std::string jsonFile;  // empty: no JSON
    std::string assets = SHAMBLE_ASSET_DIR;  // a copy with other values tries them without a rebuild
};

// Plays levels 1..N in order as a player would: one progress store per seed,
// coins spent in the main menu before every attempt, a lost or unfinished
// level tried again. Prints a table per level and writes it as JSON if asked.
// Assets that cannot be played, an attempt that cannot start or a JSON file that
// cannot be written is an error on `err` (exit status 1).
int runCampaign(const CampaignOptions& options, std::ostream& out, std::ostream& err);

// The words after `balance --campaign`: --seeds S, --first-seed F, --levels N, --seconds T,
// --attempts K, --jobs J, --json FILE, --assets DIR. On bad input returns nullopt and says why in `error`.
std::optional<CampaignOptions> parseCampaignArgs(const std::vector<std::string>& args, std::string& error);

}  // namespace app
