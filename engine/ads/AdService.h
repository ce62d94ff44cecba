#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ads/AdProvider.h"
#include "engine/ads/Advert.h"

namespace engine::ads {

struct InitializationStatus {
    std::string provider;
};

// The advertising layer, shaped like the mobile ad SDKs: initialise once with
// a completion notification, make rewarded and interstitial adverts by ad unit
// id, load them with a request, ask whether they are loaded, show them.
// Notifications are queued (from any thread) and delivered on the main thread
// by frame(), which the window loop and the headless runner call between ticks.
// One per engine: engine.service<AdService>(); with no provider set nothing ever loads.
class AdService : public NotificationSink {
public:
    AdService();
    ~AdService() override;

    void setProvider(std::shared_ptr<AdProvider> provider);
    AdProvider& provider() { return *provider_; }
    std::string providerName() const { return provider_->name(); }

    void initialize(std::function<void(const InitializationStatus&)> onComplete);
    std::shared_ptr<RewardedAd> createRewarded(const std::string& unitId);
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId);

    // Provider time passes, then every notification queued before this call is delivered.
    void frame(float seconds);
    void deliver();
    // An advert is on screen: the game must not tick, and input belongs to it.
    bool covering() const { return provider_->covering(); }
    void draw(ui::UiPainter& painter) { provider_->draw(painter); }
    void handleInput(const Input& input, Vec2 screenSize) { provider_->handleInput(input, screenSize); }

    // NotificationSink
    void post(const std::shared_ptr<Advert>& ad, Notification n, AdEventArgs args = {}) override;
    void postInitialized() override;

private:
    friend class Advert;
    void load(Advert& ad, const AdRequest& request);
    void show(Advert& ad);
    void apply(Advert& ad, Notification n, const AdEventArgs& args);

    std::shared_ptr<AdProvider> provider_;
    std::mutex mutex_;
    std::vector<std::function<void()>> queue_, delivering_;
    std::vector<std::function<void(const InitializationStatus&)>> onInitialized_;
    bool initializing_ = false, initialized_ = false;
};

// Nothing ever loads: no network, no provider.
class NoFillProvider : public AdProvider {
public:
    std::string name() const override { return "none"; }
    void load(const std::shared_ptr<Advert>&, const AdRequest&) override {}
    void show(const std::shared_ptr<Advert>&) override {}
};

// Every load fails at once, so every fallback runs through all its unit ids.
class FailingProvider : public AdProvider {
public:
    std::string name() const override { return "fail"; }
    void load(const std::shared_ptr<Advert>& ad, const AdRequest&) override {
        sink().post(ad, Notification::FailedToLoad, {.message = "no fill"});
    }
    void show(const std::shared_ptr<Advert>&) override {}
};

}  // namespace engine::ads
