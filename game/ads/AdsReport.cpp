#include "game/ads/AdsReport.h"

#include "engine/ads/AdService.h"
#include "engine/core/Engine.h"
#include "engine/store/ProgressStore.h"
#include "game/ads/KavixAdsScript.h"
#include "game/state/ProgressKeys.h"
#include "game/state/SceneNames.h"

namespace game {

void writeAdsReport(engine::Engine& engine, nlohmann::json& report) {
    KavixAdsScript* ads = nullptr;
    if (engine::GameObject* o = engine.find(names::KavixAds)) ads = o->getComponent<KavixAdsScript>();
    nlohmann::json a;
    engine::ads::AdService& service = engine.service<engine::ads::AdService>();
    a["provider"] = service.providerName();
    a["rewardedLoaded"] = ads && ads->currentRewarded() && ads->currentRewarded()->isLoaded();
    a["interstitialLoaded"] = ads && ads->currentInterstitial() && ads->currentInterstitial()->isLoaded();
    a["rewardedAdIndex"] = ads ? ads->rewardedAdIndex : 0;
    a["interstitialIndex"] = ads ? ads->interstitialIndex : 0;
    a["shown"] = {{"rewarded", ads ? ads->rewardedShown() : 0},
                  {"interstitial", ads ? ads->interstitialShown() : 0}};
    a["rewardsPaid"] = ads ? ads->rewardsPaid() : 0;
    a["playerMoney"] = engine.store().getInt(keys::playerMoney);
    a["skippedByCap"] = service.provider().skippedByCap();
    a["heldForNewPlayer"] = service.provider().heldForNewPlayer();
    a["overlayText"] = service.provider().overlayText();
    report["ads"] = a;
}

}  // namespace game
