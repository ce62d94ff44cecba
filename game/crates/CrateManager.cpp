/*
 * Fills three static crates with the same three rewards and hands them out by number. Each reward
 * is alone on its layer, so the chances come out as 60, 30 and 10.
 */
#include "game/crates/CrateManager.h"

namespace {
void build(std::optional<Crate>& crate, const char* name) {
    // Destroys any earlier crate, so pointers to its items do not survive a rebuild.
    crate.emplace(name);
    crate->addReward(CrateItem("crate1", 1, 0));
    crate->addReward(CrateItem("crate2", 2, 0));
    crate->addReward(CrateItem("crate3", 3, 0));
    crate->setProbabilityOfLayer(1, 60);
    crate->setProbabilityOfLayer(2, 30);
    crate->setProbabilityOfLayer(3, 10);
    crate->calculateAutomaticRewardProbability();
}
}  // namespace

void CrateManager::buildCatalogue() {
    build(crate1, "Crate 1");
    build(crate2, "Crate 2");
    build(crate3, "Crate 3");
}

Crate* CrateManager::crateNumber(int number) {
    std::optional<Crate>* crates[] = {&crate1, &crate2, &crate3};
    if (number < 1 || number > 3 || !*crates[number - 1]) return nullptr;
    return &**crates[number - 1];
}
