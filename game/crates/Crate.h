#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/crates/CrateItem.h"

// A named set of reward items with a weighted draw. Items keep the order in which
// they were added; a removal frees its place and the next addition takes the most
// recently freed one, so removing and re-adding an id puts it back where it was.
// The draw walks the items in that order. All percentages are single precision.
class Crate {
public:
    // The items by id, walked in their order.
    class Rewards {
    public:
        const CrateItem* find(const std::string& id) const;
        CrateItem* find(const std::string& id);
        bool contains(const std::string& id) const { return index_.count(id) != 0; }
        // False, and nothing changes, when the id is present.
        bool insert(const CrateItem& item);
        bool erase(const std::string& id);
        size_t size() const { return index_.size(); }
        template <typename F>
        void forEach(F&& f) const {
            for (const auto& slot : slots_)
                if (slot) f(*slot);
        }
        template <typename F>
        void forEach(F&& f) {
            for (auto& slot : slots_)
                if (slot) f(*slot);
        }

    private:
        std::vector<std::optional<CrateItem>> slots_;
        std::vector<size_t> freed_;  // most recently freed last
        std::unordered_map<std::string, size_t> index_;
    };

    explicit Crate(std::string name) : name_(std::move(name)) {}

    const std::string& getCrateName() const { return name_; }
    bool addReward(const CrateItem& item);
    bool removeReward(const CrateItem& item);
    bool removeReward(const std::string& itemID);
    bool cointaisCrateItem(const std::string& id) const { return rewards.contains(id); }
    void setProbabilityOfLayer(int layer, float probability);
    void setProbabiltyOfCrateItem(const std::string& id, float probability);
    void calculateAutomaticRewardProbability();
    // One item drawn against the cumulative percentages, or none when they do not total exactly 100.
    std::optional<CrateItem> getReward() const;
    void DebugCrate() const;
    // The text DebugCrate logs.
    std::string debugText() const;

    Rewards rewards;
    // Layer percentages, in the order the layers were first set.
    std::vector<std::pair<int, float>> probabilities;

private:
    const float* layerProbability(int layer) const;
    bool totalIsExact() const;

    std::string name_;
};

// A percentage in general format with up to 7 significant digits (60, 33.33333).
std::string formatProbability(float probability);
