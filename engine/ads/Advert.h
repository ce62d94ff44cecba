#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::ads {

class AdService;
class Advert;

// An ad request. It carries no targeting data: nothing about the player leaves the game.
struct AdRequest {
    class Builder {
    public:
        AdRequest build() const { return {}; }
    };
};

// What a notification carries: the reason of a failure, or the reward earned.
struct AdEventArgs {
    std::string message;
    std::string rewardType;
    double rewardAmount = 0;
};

enum class AdKind { Rewarded, Interstitial };

// What a show asks for. An advert that offers no reward is one the player did not
// ask for (a scene change's), which the provider may cap or hold back.
struct ShowOptions {
    bool offersReward = true;  // a rewarded advert's; an interstitial never offers one
};

// One notification of an advert; handlers run on the main thread, between
// ticks, in the order they subscribed.
class AdEvent {
public:
    using Handler = std::function<void(Advert* sender, const AdEventArgs& args)>;
    AdEvent& operator+=(Handler handler) {
        handlers_.push_back(std::move(handler));
        return *this;
    }
    void raise(Advert* sender, const AdEventArgs& args) const {
        for (const auto& h : handlers_) h(sender, args);
    }
    size_t size() const { return handlers_.size(); }

private:
    std::vector<Handler> handlers_;
};

// An advert for one ad unit id, made by the ad service. The caller owns it:
// dropping it while it loads forgets its load; an advert on screen is held by
// the provider until it has closed, so its notifications still arrive.
class Advert : public std::enable_shared_from_this<Advert> {
public:
    virtual ~Advert() = default;
    Advert(const Advert&) = delete;
    Advert& operator=(const Advert&) = delete;

    AdKind kind() const { return kind_; }
    const std::string& unitId() const { return unitId_; }

    AdEvent onAdLoaded;
    AdEvent onAdFailedToLoad;
    AdEvent onAdOpening;
    AdEvent onAdClosed;

    void loadAd(const AdRequest& request);
    bool isLoaded() const { return loaded_; }
    void show(ShowOptions options = {});
    // Whether the show on screen, or the last one, offers a reward.
    bool offersReward() const { return kind_ == AdKind::Rewarded && options_.offersReward; }

protected:
    Advert(AdKind kind, std::string unitId, AdService& service)
        : kind_(kind), unitId_(std::move(unitId)), service_(&service) {}

private:
    friend class AdService;
    AdKind kind_;
    std::string unitId_;
    AdService* service_;
    bool loaded_ = false;
    ShowOptions options_;
};

class RewardedAd : public Advert {
public:
    RewardedAd(std::string unitId, AdService& service) : Advert(AdKind::Rewarded, std::move(unitId), service) {}
    AdEvent onAdFailedToShow;
    AdEvent onUserEarnedReward;
};

class InterstitialAd : public Advert {
public:
    InterstitialAd(std::string unitId, AdService& service)
        : Advert(AdKind::Interstitial, std::move(unitId), service) {}
};

}  // namespace engine::ads
