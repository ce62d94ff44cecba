#pragma once

#include <string>

// What a lost level counted, for the hint on its panel.
struct LossFacts {
    int playerPeak = 0;    // the player's largest horde
    int rivalLargest = 0;  // the largest rival horde left when the player's fell
    int playerBites = 0;
    int skillUses = 0;
};

namespace lossHint {
// One concrete hint, from the first rule that fits what happened.
std::string choose(const LossFacts& f);
}  // namespace lossHint
