#include "game/ads/Adverts.h"

#include "engine/core/GameObject.h"

// The controller's own header comes with the advertising work; until it is merged
// there is no advert to show, which the callers already handle.
void showRewardedVideo(engine::GameObject* kavixAds, int) { (void)kavixAds; }
void showInterstitial(engine::GameObject* kavixAds) { (void)kavixAds; }
void loadRewardedAd(engine::GameObject* kavixAds) { (void)kavixAds; }
