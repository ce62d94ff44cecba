#include "game/crates/CratePrize.h"

#include <algorithm>

#include "engine/core/Saturating.h"
#include "engine/store/ProgressStore.h"
#include "game/horde/upgradeSteps.h"
#include "game/state/ProgressKeys.h"

const std::vector<CratePrize>& cratePrizes() {
    static const std::vector<CratePrize> prizes = {
        {"coins50", "Pouch of 50 coins", "50 coins", PrizeKind::Coins, 50, 1},
        {"lifeStep", "Life Serum", "Life +1", PrizeKind::LifeStep, 1, 2},
        {"atkStep", "Sharp Fangs", "Attack +1", PrizeKind::AtkStep, 1, 2},
        {"coins250", "Chest of 250 coins", "250 coins", PrizeKind::Coins, 250, 2},
        {"speedStep", "Running Shoes", "Speed +1", PrizeKind::SpeedStep, 1, 3},
        {"coins1000", "Hoard of 1000 coins", "1000 coins", PrizeKind::Coins, 1000, 3},
    };
    return prizes;
}

const CratePrize* cratePrize(std::string_view id) {
    const auto& all = cratePrizes();
    auto it = std::find_if(all.begin(), all.end(), [&](const CratePrize& p) { return p.id == id; });
    return it == all.end() ? nullptr : &*it;
}

CrateOpening openingFor(const CratePrize& prize, int price, int coins, int type, const std::string& typeName,
                        const engine::ProgressStore& store) {
    CrateOpening o;
    o.coins = engine::saturatingSub(coins, price);
    auto step = [&](const std::string& key, const char* what, const std::string& whose, int topCoins) {
        const int now = upgradeSteps::clampedStep(store.getInt(key));
        if (now >= upgradeSteps::kTop) {
            o.coins = engine::saturatingAdd(o.coins, topCoins);
            o.effect = std::string(what) + " is at the top: +" + std::to_string(topCoins) + " coins instead";
            return;
        }
        const int next = std::min(upgradeSteps::kTop, now + prize.amount);
        o.writes.emplace_back(key, next);
        o.effect = std::string(what) + " step " + std::to_string(next) + "/" + std::to_string(upgradeSteps::kTop) + whose;
    };
    const std::string forType = typeName.empty() ? std::string() : " for " + typeName;
    switch (prize.kind) {
        case PrizeKind::Coins:
            o.coins = engine::saturatingAdd(o.coins, prize.amount);
            o.effect = "+" + std::to_string(prize.amount) + " coins";
            break;
        case PrizeKind::LifeStep: step(keys::zombieLifeLevel(type), "Life", forType, kTopStepCoins); break;
        case PrizeKind::AtkStep: step(keys::zombieAtkLevel(type), "Attack", forType, kTopStepCoins); break;
        case PrizeKind::SpeedStep: step(std::string(keys::speedLevel), "Speed", "", kTopSpeedCoins); break;
    }
    o.writes.emplace_back(std::string(keys::coin), o.coins);
    // Every prize won stays on record, so the store tells what the crates gave.
    const std::string record = keys::cratePrize(prize.id);
    o.writes.emplace_back(record, engine::saturatingAdd(store.getInt(record), 1));
    return o;
}
