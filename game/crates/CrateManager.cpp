#include "game/crates/CrateManager.h"

#include "game/crates/CratePrize.h"

namespace {

struct Odds {
    const char* prize;
    float percent;
};

// Dearer crates give rarer prizes: a wooden crate mostly pays a little back with a fair
// chance of an upgrade step; a golden one is where the speed steps and the hoard are.
// Each is worth about its price on average (the step prizes at their menu prices).
void build(std::optional<Crate>& crate, const char* name, std::initializer_list<Odds> odds) {
    crate.emplace(name);
    for (const Odds& o : odds) {
        const CratePrize* p = cratePrize(o.prize);
        crate->addReward(CrateItem(std::string(o.prize), p ? p->tier : 1, 0));
        crate->setProbabiltyOfCrateItem(o.prize, o.percent);
    }
}
}  // namespace

void CrateManager::buildCatalogue() {
    build(crate1, "Wooden Crate", {{"coins50", 55}, {"lifeStep", 25}, {"atkStep", 15}, {"coins250", 5}});
    build(crate2, "Iron Crate",
          {{"coins50", 10}, {"lifeStep", 25}, {"atkStep", 25}, {"speedStep", 15}, {"coins250", 25}});
    build(crate3, "Golden Crate",
          {{"coins250", 35}, {"speedStep", 25}, {"lifeStep", 10}, {"atkStep", 10}, {"coins1000", 20}});
}

int CrateManager::price(int number) {
    constexpr int prices[] = {60, 120, 300};
    return number >= 1 && number <= 3 ? prices[number - 1] : 0;
}

Crate* CrateManager::crateNumber(int number) {
    std::optional<Crate>* crates[] = {&crate1, &crate2, &crate3};
    if (number < 1 || number > 3 || !*crates[number - 1]) return nullptr;
    return &**crates[number - 1];
}

int CrateManager::numberOf(const Crate& crate) {
    for (int n = 1; n <= 3; ++n)
        if (crateNumber(n) == &crate) return n;
    return 0;
}
