#pragma once

#include <string>

// One reward of a crate: its id, its reward level (layer) and its chance in percent.
class CrateItem {
public:
    CrateItem(std::string id, int rewardLevel) : id_(std::move(id)), rewardLevel_(rewardLevel) {}
    // Stored as given, without the range check of setProbability.
    CrateItem(std::string id, int rewardLevel, float probability)
        : id_(std::move(id)), rewardLevel_(rewardLevel), probability_(probability) {}

    const std::string& getId() const { return id_; }
    int getRewardLevel() const { return rewardLevel_; }
    void setRewardLevel(int rewardLevel) { rewardLevel_ = rewardLevel; }
    float getProbability() const { return probability_; }
    // 0 to 100 inclusive; anything else stores 0 and logs an error.
    void setProbability(float probability);

private:
    std::string id_;
    int rewardLevel_ = 0;
    float probability_ = 0;
};
