#include "game/state/ProgressKeys.h"

namespace keys {
std::string zombieLifeLevel(int zombieType) {
    return std::string(zombieLifeLevelPrefix) + std::to_string(zombieType);
}
std::string zombieAtkLevel(int zombieType) {
    return std::string(zombieAtkLevelPrefix) + std::to_string(zombieType);
}
std::string bestTime(int level) { return std::string(bestTimePrefix) + std::to_string(level); }
std::string cratePrize(std::string_view prizeId) { return std::string(cratePrizePrefix) + std::string(prizeId); }
}  // namespace keys
