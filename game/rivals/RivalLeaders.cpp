/*
 * Keeps a sorted list of leaders without duplicates. enemy::awake() adds its leader and
 * enemy::onDestroy() removes it, so the raw pointers stay valid.
 */
#include "game/rivals/RivalLeaders.h"

#include <algorithm>

#include "game/rivals/enemy.h"

namespace {
bool earlier(const enemy* a, const enemy* b) {
    return a->gameObject().creationIndex() < b->gameObject().creationIndex();
}
}  // namespace

void RivalLeaders::add(enemy& leader) {
    if (std::find(leaders_.begin(), leaders_.end(), &leader) != leaders_.end()) return;
    // Inserting at the upper bound keeps creation order even when leaders wake in another order.
    leaders_.insert(std::upper_bound(leaders_.begin(), leaders_.end(), &leader, earlier), &leader);
}

void RivalLeaders::remove(enemy& leader) { std::erase(leaders_, &leader); }
