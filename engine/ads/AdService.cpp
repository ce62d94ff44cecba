#include "engine/ads/AdService.h"

#include "engine/core/Log.h"

namespace engine::ads {

void Advert::loadAd(const AdRequest& request) { service_->load(*this, request); }
void Advert::show(ShowOptions options) {
    options_ = options;
    service_->show(*this);
}

AdService::AdService() { setProvider(std::make_shared<NoFillProvider>()); }
AdService::~AdService() = default;

void AdService::setProvider(std::shared_ptr<AdProvider> provider) {
    // A null provider becomes the no-fill one, so provider_ can be dereferenced without a check in
    // the rest of the class.
    provider_ = provider ? std::move(provider) : std::make_shared<NoFillProvider>();
    // Attach before any other call: sink() dereferences the pointer set here, and a provider may
    // post as soon as it is initialised or asked to load.
    provider_->attach(*this);
}

void AdService::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    if (initialized_) {
        // Late callers hear at the next delivery, as the first did.
        std::lock_guard lock(mutex_);
        queue_.push_back([this, cb = std::move(onComplete)] {
            if (cb) cb({provider_->name()});
        });
        return;
    }
    // Callers that arrive while initialisation is running only join this list; the provider is
    // started once and its one completion answers them all.
    if (onComplete) onInitialized_.push_back(std::move(onComplete));
    if (initializing_) return;
    initializing_ = true;
    provider_->initialize();
}

void AdService::postInitialized() {
    std::lock_guard lock(mutex_);
    queue_.push_back([this] {
        initialized_ = true;
        // initialized_ is already true here, so a callback that calls initialize again goes to the
        // queue and leaves this list alone.
        auto callbacks = std::move(onInitialized_);
        onInitialized_.clear();
        for (auto& cb : callbacks) cb({provider_->name()});
    });
}

std::shared_ptr<RewardedAd> AdService::createRewarded(const std::string& unitId) {
    return std::make_shared<RewardedAd>(unitId, *this);
}

std::shared_ptr<InterstitialAd> AdService::createInterstitial(const std::string& unitId) {
    return std::make_shared<InterstitialAd>(unitId, *this);
}

void AdService::load(Advert& ad, const AdRequest& request) {
    // A reload makes the advert unloaded until the new Loaded notification is applied, so show is
    // refused in between.
    ad.loaded_ = false;
    provider_->load(ad.shared_from_this(), request);
}

void AdService::show(Advert& ad) {
    if (!ad.loaded_) {
        if (ad.kind() == AdKind::Rewarded)
            post(ad.shared_from_this(), Notification::FailedToShow, {.message = "the advert is not loaded"});
        return;
    }
    // A declined advert stays loaded: it may show at a later request.
    if (std::string why = provider_->declineShow(ad); !why.empty()) {
        post(ad.shared_from_this(), Notification::FailedToShow, {.message = why});
        return;
    }
    ad.loaded_ = false;  // an advert shows once
    provider_->show(ad.shared_from_this());
}

void AdService::post(const std::shared_ptr<Advert>& ad, Notification n, AdEventArgs args) {
    if (!ad) return;
    std::function<void()> delivery;
    if (n == Notification::Loaded || n == Notification::FailedToLoad) {
        // A dropped advert's load is forgotten.
        delivery = [this, weak = std::weak_ptr<Advert>(ad), n, args = std::move(args)] {
            if (auto a = weak.lock()) apply(*a, n, args);
        };
    } else {
        // What an advert on screen says still arrives after its owner dropped it.
        delivery = [this, ad, n, args = std::move(args)] { apply(*ad, n, args); };
    }
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(delivery));
}

void AdService::apply(Advert& ad, Notification n, const AdEventArgs& args) {
    // The cast holds because RewardedAd's constructor is what sets this kind.
    auto* rewarded = ad.kind() == AdKind::Rewarded ? static_cast<RewardedAd*>(&ad) : nullptr;
    switch (n) {
        case Notification::Loaded:
            ad.loaded_ = true;
            log::info("ads: '" + ad.unitId() + "' loaded");
            ad.onAdLoaded.raise(&ad, args);
            break;
        case Notification::FailedToLoad:
            ad.loaded_ = false;
            log::info("ads: '" + ad.unitId() + "' failed to load: " + args.message);
            ad.onAdFailedToLoad.raise(&ad, args);
            break;
        case Notification::Opening: ad.onAdOpening.raise(&ad, args); break;
        case Notification::FailedToShow:
            if (rewarded) rewarded->onAdFailedToShow.raise(&ad, args);
            break;
        case Notification::EarnedReward:
            if (rewarded) rewarded->onUserEarnedReward.raise(&ad, args);
            break;
        case Notification::Closed: ad.onAdClosed.raise(&ad, args); break;
    }
}

void AdService::frame(float seconds) {
    // Advancing first lets notifications posted during this step go out in the same frame.
    provider_->advance(seconds);
    deliver();
}

void AdService::deliver() {
    {
        // The lock covers only the swap. Handlers run without it, as one that loads or shows an
        // advert may post, and locking the mutex twice on one thread would hang.
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        delivering_.swap(queue_);
    }
    // What the handlers post now waits for the next frame: a chain of failures
    // moves one unit id a frame and can never spin.
    for (auto& d : delivering_) d();
    delivering_.clear();
}

}  // namespace engine::ads
