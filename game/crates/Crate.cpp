/*
 * Stores reward items in reusable slots and turns layer percentages into per-item chances for a
 * weighted draw. Layers are set first, calculateAutomaticRewardProbability then splits them among
 * the items, and getReward walks the items adding up their chances. Adding or removing items or
 * changing a layer does not recompute anything, so the calculation has to be run again afterwards.
 * A draw is refused unless the chances total exactly 100.
 */
#include "game/crates/Crate.h"

#include <cstdio>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

// ---- Rewards

const CrateItem* Crate::Rewards::find(const std::string& id) const {
    auto it = index_.find(id);
    // An indexed slot is always filled, because insert and erase change the slot and the index
    // together.
    return it == index_.end() ? nullptr : &*slots_[it->second];
}

CrateItem* Crate::Rewards::find(const std::string& id) {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &*slots_[it->second];
}

bool Crate::Rewards::insert(const CrateItem& item) {
    if (contains(item.getId())) return false;
    size_t place;
    if (!freed_.empty()) {
        // After erasing slot 0 and then slot 1, the next item lands in slot 1 and the one after it
        // in slot 0.
        place = freed_.back();
        freed_.pop_back();
        slots_[place] = item;
    } else {
        place = slots_.size();
        slots_.push_back(item);
    }
    index_.emplace(item.getId(), place);
    return true;
}

bool Crate::Rewards::erase(const std::string& id) {
    auto it = index_.find(id);
    if (it == index_.end()) return false;
    // The slot is emptied rather than removed from the vector, so the positions held in index_ for
    // other items stay valid.
    slots_[it->second].reset();
    // The position must be saved before the index entry that holds it is erased.
    freed_.push_back(it->second);
    index_.erase(it);
    return true;
}

// ---- Crate

namespace {
bool inRange(float p) { return p >= 0 && p <= 100; }
}  // namespace

std::string formatProbability(float probability) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(probability));
    return buf;
}

bool Crate::addReward(const CrateItem& item) { return rewards.insert(item); }

bool Crate::removeReward(const CrateItem& item) { return rewards.erase(item.getId()); }

bool Crate::removeReward(const std::string& itemID) {
    if (rewards.erase(itemID)) return true;
    engine::log::warning("Trying to remove a not existing item of rewards in crate: " + name_);
    return false;
}

// Points into the probabilities vector, so the result must not be kept across a call that adds a
// layer.
const float* Crate::layerProbability(int layer) const {
    for (const auto& [l, p] : probabilities)
        if (l == layer) return &p;
    return nullptr;
}

void Crate::setProbabilityOfLayer(int layer, float probability) {
    if (!inRange(probability)) {
        engine::log::error("Trying to set a invalid probability! Try it beetween 0 and 100! Crate: " + name_);
        return;
    }
    for (auto& [l, p] : probabilities)
        if (l == layer) {
            p = probability;
            return;
        }
    probabilities.emplace_back(layer, probability);
}

void Crate::setProbabiltyOfCrateItem(const std::string& id, float probability) {
    if (!inRange(probability)) {
        engine::log::error("Trying to set a invalid probability! Try it beetween 0 and 100! Crate: " + name_);
        return;
    }
    CrateItem* item = rewards.find(id);
    if (!item) {
        engine::log::error(
            "Trying to set a probability in a invalid crate item! Check the id or if this crate cointais it! Crate: " +
            name_);
        return;
    }
    // In place: the item keeps its place in the order.
    item->setProbability(probability);
}

// With layers 1 at 60 and 2 at 30, two items on level 1, one on level 2 and two on level 5, the
// results are 30, 30, 30, 5 and 5: items without a layer share the remaining 10.
void Crate::calculateAutomaticRewardProbability() {
    float layered = 0;
    for (const auto& [layer, p] : probabilities) layered += p;
    const float remaining = 100.0f - layered;

    std::map<int, int> perLevel;
    int freeItems = 0;
    rewards.forEach([&](const CrateItem& item) {
        if (layerProbability(item.getRewardLevel())) ++perLevel[item.getRewardLevel()];
        else ++freeItems;
    });
    const float share = freeItems > 0 ? remaining / static_cast<float>(freeItems) : 0.0f;

    float sum = 0;
    rewards.forEach([&](CrateItem& item) {
        const float* layer = layerProbability(item.getRewardLevel());
        // The divisor is at least 1, since the first pass counted this very item. A layer with no
        // items hands its percentage to nobody, which leaves the total too low.
        const float value = layer ? *layer / static_cast<float>(perLevel[item.getRewardLevel()]) : share;
        item.setProbability(value);
        sum += value;
    });
    if (sum > 100.0f) engine::log::error("Probabilities setted on crate " + name_ + " are too big!");
    else if (sum < 100.0f) engine::log::error("Probabilities setted on crate " + name_ + " are too low!");
}

bool Crate::totalIsExact() const {
    // Summed in slot order and compared without tolerance: 60, 30 and 10 pass, while three items
    // at 33.33 stop at 99.99 and fail.
    float total = 0;
    rewards.forEach([&](const CrateItem& item) { total += item.getProbability(); });
    if (total > 100.0f) {
        engine::log::error("Probabilities setted on crate " + name_ +
                           " are too big! Try to use calculateAutomaticRewardProbability() or set it manual!");
        return false;
    }
    if (total < 100.0f) {
        engine::log::error("Probabilities setted on crate " + name_ +
                           " are too low! Try to use calculateAutomaticRewardProbability() or set it manual!");
        return false;
    }
    return true;
}

std::optional<CrateItem> Crate::getReward() const {
    if (!totalIsExact()) return std::nullopt;
    // The upper bound is exclusive, giving 1 to 100. With chances 60, 30 and 10, rolls 1 to 60
    // take the first item, 61 to 90 the second and 91 to 100 the third.
    const int r = engine::random::range(1, 101);
    std::optional<CrateItem> won;
    float cumulative = 0;
    rewards.forEach([&](const CrateItem& item) {
        // forEach cannot stop early, so later items are skipped once one has won.
        if (won) return;
        cumulative += item.getProbability();
        if (cumulative >= static_cast<float>(r)) won = item;
    });
    return won;
}

std::string Crate::debugText() const {
    std::string text = "         -------- CRATE DEBUG --------\n";
    text += "Name: " + name_ + "\n";
    rewards.forEach([&](const CrateItem& item) {
        text += "Item: " + item.getId() + ", RewardLevel: " + std::to_string(item.getRewardLevel()) +
                ", Probability: " + formatProbability(item.getProbability()) + "%\n";
    });
    // This is a real draw: when the total is valid, it advances the shared random sequence.
    std::optional<CrateItem> reward = getReward();
    // A failed draw has logged its reason; the report says so rather than printing an empty id.
    text += "Reward: " + (reward ? reward->getId() : std::string("none")) + "\n";
    text += "         ----------------------------------\n";
    return text;
}

void Crate::DebugCrate() const { engine::log::info(debugText()); }
