#include "game/ads/KavixAdsScript.h"

#include "engine/ads/AdService.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Saturating.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/Widgets.h"
#include "game/ads/MenuWallet.h"
#include "game/state/ProgressKeys.h"
#include "game/state/SceneNames.h"

using engine::ads::AdEventArgs;
using engine::ads::Advert;

namespace {
engine::ads::AdService& adService(const engine::Component& c) {
    return c.gameObject().engine().service<engine::ads::AdService>();
}

// Handlers hold the controller weakly: a notification that outlives it is dropped.
template <void (KavixAdsScript::*Handler)(Advert*, const AdEventArgs&)>
engine::ads::AdEvent::Handler bind(KavixAdsScript& self) {
    // The method is a template argument, so the lambda captures nothing but the reference.
    return [ref = engine::Ref<KavixAdsScript>(&self)](Advert* sender, const AdEventArgs& args) {
        if (KavixAdsScript* s = ref.get()) (s->*Handler)(sender, args);
    };
}
}  // namespace

void KavixAdsScript::describe(engine::Fields& f) {
    f.field("ZovrinInterstitial", &KavixAdsScript::ZovrinInterstitial);
    f.field("ZovrinRewarded", &KavixAdsScript::ZovrinRewarded);
    // Only 1 shows interstitials; any other small number is "off".
    f.field("isShowAds", &KavixAdsScript::isShowAds, {-1000, 1000});
    // A designer may bind buttons straight to these.
    f.handler("LoadRewardedAd", &KavixAdsScript::LoadRewardedAd);
    f.handler("LoadInterstitial", &KavixAdsScript::LoadInterstitial);
    f.handler("RequestRewarded", &KavixAdsScript::RequestRewarded);
    f.handler("ShowInterstitial", &KavixAdsScript::ShowInterstitial);
}

void KavixAdsScript::awake() { gameObject().engine().keepAlive(gameObject()); }

void KavixAdsScript::start() {
    if (ZovrinRewarded.empty() || ZovrinInterstitial.empty())
        engine::log::warning("KavixAdsScript: no " + std::string(ZovrinRewarded.empty() ? "rewarded" : "interstitial") +
                             " ad unit ids; those adverts never load");
    // The callback is empty because nothing here waits for initialisation; loads start from
    // onSceneLoaded.
    adService(*this).initialize([](const engine::ads::InitializationStatus&) {});
}

// Replaces both adverts on every scene load, even ones already loaded, and goes on from the
// current indices.
void KavixAdsScript::onSceneLoaded(const std::string&) {
    LoadRewardedAd();
    LoadInterstitial();
}

void KavixAdsScript::LoadRewardedAd() {
    if (ZovrinRewarded.empty()) return;  // no unit ids: nothing to load
    // The index is public and the list comes from data, so an index outside the list restarts at
    // the first id.
    if (rewardedAdIndex < 0 || rewardedAdIndex >= static_cast<int>(ZovrinRewarded.size())) rewardedAdIndex = 0;
    rewardedAd = adService(*this).createRewarded(ZovrinRewarded[static_cast<size_t>(rewardedAdIndex)]);
    // Handlers are bound before loadAd so that a result reported during that call is not missed.
    rewardedAd->onAdLoaded += bind<&KavixAdsScript::HandleRewardedAdLoaded>(*this);
    rewardedAd->onAdFailedToLoad += bind<&KavixAdsScript::HandleRewardedAdFailedToLoad>(*this);
    rewardedAd->onAdOpening += bind<&KavixAdsScript::HandleRewardedAdOpening>(*this);
    rewardedAd->onAdFailedToShow += bind<&KavixAdsScript::HandleRewardedAdFailedToShow>(*this);
    rewardedAd->onUserEarnedReward += bind<&KavixAdsScript::HandleUserEarnedReward>(*this);
    rewardedAd->onAdClosed += bind<&KavixAdsScript::HandleRewardedAdClosed>(*this);
    engine::ads::AdRequest request = engine::ads::AdRequest::Builder().build();
    rewardedAd->loadAd(request);
}

void KavixAdsScript::LoadInterstitial() {
    if (ZovrinInterstitial.empty()) return;
    if (interstitialIndex < 0 || interstitialIndex >= static_cast<int>(ZovrinInterstitial.size()))
        interstitialIndex = 0;
    interstitial = adService(*this).createInterstitial(ZovrinInterstitial[static_cast<size_t>(interstitialIndex)]);
    engine::ads::AdRequest request = engine::ads::AdRequest::Builder().build();
    interstitial->onAdLoaded += bind<&KavixAdsScript::HandleOnAdLoaded>(*this);
    interstitial->onAdFailedToLoad += bind<&KavixAdsScript::HandleOnAdFailedToLoad>(*this);
    interstitial->onAdOpening += bind<&KavixAdsScript::HandleOnAdOpened>(*this);
    interstitial->onAdClosed += bind<&KavixAdsScript::HandleOnAdClosed>(*this);
    interstitial->loadAd(request);
}

// The type must be set before the show, since HandleUserEarnedReward reads it from the field. It
// stays set even when no advert was ready.
void KavixAdsScript::ShowRewardedVideo(int type) {
    rewardedType = type;
    RequestRewarded();
}

void KavixAdsScript::RequestRewarded() {
    // One that pays nothing was not asked for: the provider may cap it.
    if (rewardedAd && rewardedAd->isLoaded()) rewardedAd->show({.offersReward = rewardedType > 0});
}

void KavixAdsScript::ShowInterstitial() {
    // isShowAds stops only the showing; interstitials are loaded whatever its value.
    if (isShowAds == 1 && interstitial && interstitial->isLoaded()) interstitial->show();
}

// The next load tries the preferred id first again. The index therefore does not tell which id
// supplied the loaded advert.
void KavixAdsScript::HandleRewardedAdLoaded(Advert*, const AdEventArgs&) { rewardedAdIndex = 0; }

void KavixAdsScript::HandleRewardedAdFailedToLoad(Advert*, const AdEventArgs&) {
    // With three ids, failures at 0 and 1 load ids 1 and 2 at once. A failure at 2 resets the
    // index and stops, so there is no endless retry; the next scene load or a direct call tries
    // again.
    if (rewardedAdIndex < static_cast<int>(ZovrinRewarded.size()) - 1) {
        ++rewardedAdIndex;
        LoadRewardedAd();
    } else {
        rewardedAdIndex = 0;
    }
}

void KavixAdsScript::HandleRewardedAdOpening(Advert*, const AdEventArgs&) {
    ++rewardedShown_;
    engine::log::info("HandleRewardedAdOpening event received");
}

void KavixAdsScript::HandleRewardedAdFailedToShow(Advert*, const AdEventArgs& args) {
    engine::log::info("HandleRewardedAdFailedToShow event received with message: " + args.message);
}

void KavixAdsScript::HandleUserEarnedReward(Advert*, const AdEventArgs&) {
    engine::ProgressStore& store = gameObject().engine().store();
    const int money = engine::saturatingAdd(store.getInt(keys::playerMoney), rewardedType);
    if (rewardedType > 0) {
        std::optional<MenuWallet> wallet;
        if (engine::GameObject* menu = gameObject().engine().find(names::gameManage_main)) wallet = menuWalletOn(*menu);
        // The coins and the running total in one write: a crash between two would keep one without the other.
        if (wallet && wallet->coinCount) {
            *wallet->coinCount = engine::saturatingAdd(*wallet->coinCount, rewardedType);
            store.setInts({{keys::coin, *wallet->coinCount}, {keys::playerMoney, money}});
            if (wallet->coinText) wallet->coinText->setText(std::to_string(*wallet->coinCount));
        } else {
            // The menu went while the advert was on screen: the coins still reach the store.
            const int coins = engine::saturatingAdd(store.getInt(keys::coin), rewardedType);
            store.setInts({{keys::coin, coins}, {keys::playerMoney, money}});
            engine::log::info("KavixAdsScript: no main menu to pay " + std::to_string(rewardedType) +
                              " coins into; stored \"coin\" is now " + std::to_string(coins));
        }
    } else {
        store.setInt(keys::playerMoney, money);
    }
    ++rewardsPaid_;
    engine::log::info(std::to_string(rewardedAdIndex));
}

void KavixAdsScript::HandleRewardedAdClosed(Advert*, const AdEventArgs&) { LoadRewardedAd(); }

void KavixAdsScript::HandleOnAdLoaded(Advert*, const AdEventArgs&) {
    engine::log::info("HandleAdLoaded event received");
}

void KavixAdsScript::HandleOnAdFailedToLoad(Advert*, const AdEventArgs&) {
    // Steps through the ids as the rewarded handler does, giving up after the last one until
    // another load is asked for.
    if (interstitialIndex < static_cast<int>(ZovrinInterstitial.size()) - 1) {
        ++interstitialIndex;
        LoadInterstitial();
    } else {
        interstitialIndex = 0;
    }
}

void KavixAdsScript::HandleOnAdOpened(Advert*, const AdEventArgs&) {
    ++interstitialShown_;
    // The index goes back on opening, not on loading as for rewarded adverts. Until the advert is
    // shown, a scene load therefore starts from the id that last worked; the reload after closing
    // starts from the first.
    interstitialIndex = 0;
}

void KavixAdsScript::HandleOnAdClosed(Advert*, const AdEventArgs&) { LoadInterstitial(); }

KavixAdsScript* findKavixAds(const engine::Engine& engine) {
    engine::GameObject* o = engine.find(names::KavixAds);
    return o ? o->getComponent<KavixAdsScript>() : nullptr;
}

void requestRewardedVideo(KavixAdsScript* ads, int type, std::string_view caller) {
    // Only a missing controller is logged. An advert that is not loaded yet is skipped silently by
    // RequestRewarded.
    if (!ads) {
        engine::log::warning(std::string(caller) + ": no \"KavixAds\" ad controller; no advert shown");
        return;
    }
    ads->ShowRewardedVideo(type);
}

void requestInterstitial(KavixAdsScript* ads, std::string_view caller) {
    if (!ads) {
        engine::log::warning(std::string(caller) + ": no \"KavixAds\" ad controller; no advert shown");
        return;
    }
    ads->ShowInterstitial();
}

engine::GameObject* createKavixAds(engine::Engine& engine) {
    // Returning the existing object makes repeated calls harmless: a second controller would load
    // and count adverts of its own.
    if (engine::GameObject* existing = engine.find(names::KavixAds)) return existing;
    engine::Template t = engine.resources().load(names::KavixAds);
    if (!t) return nullptr;
    engine::GameObject* o = engine.instantiate(t, {}, engine::Quat::identity());
    // The controller's awake asks for this too; the call here does not depend on the template
    // carrying that component.
    if (o) engine.keepAlive(*o);
    return o;
}
