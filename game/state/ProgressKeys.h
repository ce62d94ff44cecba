#pragma once

#include <string>
#include <string_view>

// The keys of the progress store, spelled once. Per-type keys carry the
// zombie type number in decimal right behind their prefix.
namespace keys {
inline constexpr std::string_view level = "level";
inline constexpr std::string_view coin = "coin";
inline constexpr std::string_view speedLevel = "speedLevel";
inline constexpr std::string_view zombieLifeLevelPrefix = "zombieLifeLevel";
inline constexpr std::string_view zombieAtkLevelPrefix = "zombieAtkLevel";
inline constexpr std::string_view zombie0 = "zombie0";
inline constexpr std::string_view menuIndex = "menuIndex";
inline constexpr std::string_view playerMoney = "playerMoney";
// The highest level whose newly unlocked zombie types the menu has announced.
inline constexpr std::string_view unlockAnnounced = "unlockAnnounced";
inline constexpr std::string_view bestTimePrefix = "bestTime";
// How many times each crate prize has been won, by prize id.
inline constexpr std::string_view cratePrizePrefix = "cratePrize_";

std::string zombieLifeLevel(int zombieType);
std::string zombieAtkLevel(int zombieType);
// A level's fastest win, in whole milliseconds of game time.
std::string bestTime(int level);
std::string cratePrize(std::string_view prizeId);
}  // namespace keys
