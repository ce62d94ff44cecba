#pragma once

namespace engine {
class GameObject;
}

// The ad controller's calls the level and the menu make, on its kept object;
// without the object (or its controller) nothing is shown and the caller goes on.
void showRewardedVideo(engine::GameObject* kavixAds, int rewardType);
void showInterstitial(engine::GameObject* kavixAds);
void loadRewardedAd(engine::GameObject* kavixAds);
