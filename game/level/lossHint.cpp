#include "game/level/lossHint.h"

#include <array>

namespace lossHint {
namespace {
struct Rule {
    bool (*fits)(const LossFacts&);
    std::string (*say)(const LossFacts&);
};

// In order: the first that fits is told. The last fits every loss.
const std::array<Rule, 4> kRules = {{
    {[](const LossFacts& f) { return f.playerPeak < f.rivalLargest; },
     [](const LossFacts& f) {
         return "Bite more civilians before you fight: your horde was " + std::to_string(f.playerPeak) + ", theirs " +
                std::to_string(f.rivalLargest);
     }},
    {[](const LossFacts& f) { return f.playerBites == 0; },
     [](const LossFacts&) { return std::string("Steer into the civilians to grow your horde: it bit none this time"); }},
    {[](const LossFacts& f) { return f.skillUses == 0; },
     [](const LossFacts&) { return std::string("Press Heal (1) and +1 (2) in a fight: you used neither this time"); }},
    {[](const LossFacts&) { return true; },
     [](const LossFacts& f) {
         return "Your horde of " + std::to_string(f.playerPeak) +
                " was big enough but too weak: upgrade life and attack in the menu";
     }},
}};
}  // namespace

std::string choose(const LossFacts& f) {
    for (const Rule& r : kRules)
        if (r.fits(f)) return r.say(f);
    return {};
}
}  // namespace lossHint
