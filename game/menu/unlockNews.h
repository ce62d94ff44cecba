#pragma once

#include <string>
#include <vector>

// Which zombie types a player has reached since the menu last told of one.
namespace unlockNews {
// The types whose unlock level lies above `announcedUpTo` and at most `level`, in roster order.
std::vector<int> reached(const std::vector<int>& unlockLevel, int announcedUpTo, int level);
// "New zombie unlocked: Shooter" (or "New zombies unlocked: Shooter, Berserker"); "" for none.
// A type without a name in `names` is called by its number.
std::string message(const std::vector<int>& types, const std::vector<std::string>& names);
}  // namespace unlockNews
