#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/Advert.h"
#include "engine/core/Engine.h"

// The one component that talks to the advertising layer. It lives on the
// object "KavixAds", kept across scene loads, keeps one rewarded and one
// interstitial advert loading or loaded, steps through its unit ids when a load
// fails, shows adverts when asked and pays coin rewards into the main menu.
class KavixAdsScript : public engine::Component {
public:
    // Designer-set.
    // Unit ids in order of preference, read at each load of an advert (the next one
    // after a failure); isShowAds is read live, at each interstitial's turn.
    std::vector<std::string> ZovrinInterstitial;  // interstitial unit ids, in order of preference
    std::vector<std::string> ZovrinRewarded;      // rewarded unit ids, in order of preference
    int isShowAds = 1;                            // interstitials show only while it is 1

    // Working state.
    int rewardedType = 0;  // reward of the rewarded advert asked for last: 0 nothing, else coins
    int rewardedAdIndex = 0;
    int interstitialIndex = 0;

    static void describe(engine::Fields& f);
    void awake() override;
    void start() override;
    void onSceneLoaded(const std::string& sceneName) override;

    void LoadRewardedAd();
    void LoadInterstitial();
    void ShowRewardedVideo(int type);
    void RequestRewarded();
    void ShowInterstitial();

    void HandleRewardedAdLoaded(engine::ads::Advert* sender, const engine::ads::AdEventArgs& args);
    void HandleRewardedAdFailedToLoad(engine::ads::Advert* sender, const engine::ads::AdEventArgs& args);
    void HandleRewardedAdOpening(engine::ads::Advert* sender, const engine::ads::AdEventArgs& args);
    void HandleRewardedAdFailedToShow(engine::ads::Advert* sender, const engine::ads::AdEventArgs& args);
    void HandleUserEarnedReward(engine::ads::Advert* sender, const engine::ads::AdEventArgs& args);
    void HandleRewardedAdClosed(engine::ads::Advert* sender, const engine::ads::AdEventArgs& args);
    void HandleOnAdLoaded(engine::ads::Advert* sender, const engine::ads::AdEventArgs& args);
    void HandleOnAdFailedToLoad(engine::ads::Advert* sender, const engine::ads::AdEventArgs& args);
    void HandleOnAdOpened(engine::ads::Advert* sender, const engine::ads::AdEventArgs& args);
    void HandleOnAdClosed(engine::ads::Advert* sender, const engine::ads::AdEventArgs& args);

    // For the report and tests.
    const engine::ads::RewardedAd* currentRewarded() const { return rewardedAd.get(); }
    const engine::ads::InterstitialAd* currentInterstitial() const { return interstitial.get(); }
    int rewardedShown() const { return rewardedShown_; }
    int interstitialShown() const { return interstitialShown_; }
    int rewardsPaid() const { return rewardsPaid_; }

private:
    std::shared_ptr<engine::ads::InterstitialAd> interstitial;
    std::shared_ptr<engine::ads::RewardedAd> rewardedAd;
    int rewardedShown_ = 0, interstitialShown_ = 0, rewardsPaid_ = 0;
};

// The ad controller on "KavixAds", or null when that object is missing.
KavixAdsScript* findKavixAds(const engine::Engine& engine);

// What the menu and level buttons call. With no ad controller they log one
// warning naming the caller and do nothing else: the scene change that follows goes ahead.
void requestRewardedVideo(KavixAdsScript* ads, int type, std::string_view caller);
void requestInterstitial(KavixAdsScript* ads, std::string_view caller);

// The kept "KavixAds" object made from its template, when none exists yet (a
// scene started on its own rather than through the boot scene). Null when the
// template cannot be loaded.
engine::GameObject* createKavixAds(engine::Engine& engine);
