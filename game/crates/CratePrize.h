#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class ProgressStore;
}

// What a crate can give: coins, or a step of an upgrade the menu sells. Each prize is
// a crate item's id; its tier (the item's reward level) picks its picture.
enum class PrizeKind { Coins, LifeStep, AtkStep, SpeedStep };

struct CratePrize {
    std::string_view id;
    std::string_view name;       // on the prize panel
    std::string_view shortName;  // on a crate's odds row
    PrizeKind kind;
    int amount;  // coins for a coin prize; steps for an upgrade
    int tier;    // 1 common, 2 rare, 3 epic
};

const std::vector<CratePrize>& cratePrizes();
const CratePrize* cratePrize(std::string_view id);

// Paid out instead of a step that is already at the top, so a prize is never lost:
// about the price of the last step.
inline constexpr int kTopStepCoins = 100;
inline constexpr int kTopSpeedCoins = 500;

// One opening: the price taken and the prize given, as the writes of one transaction,
// and what the player is told. `type` is the zombie type whose steps a step prize raises.
struct CrateOpening {
    std::vector<std::pair<std::string, int>> writes;
    int coins = 0;        // the balance after it
    std::string effect;   // "+50 coins", "Life step 4/10 for Biter"
};

CrateOpening openingFor(const CratePrize& prize, int price, int coins, int type, const std::string& typeName,
                        const engine::ProgressStore& store);
