#include "app/AdSetup.h"

#include <memory>

#include "engine/ads/AdService.h"
#include "engine/ads/HouseProvider.h"
#include "engine/core/ScreenInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/ProgressStore.h"
#include "game/ads/KavixAdsScript.h"
#include "game/state/ProgressKeys.h"
#include "game/state/SceneNames.h"

namespace app {

void setUpAds(const Options& options, engine::Engine& engine, const std::string& startScene) {
    auto& ads = engine.service<engine::ads::AdService>();
    if (options.ads == "none") {
        ads.setProvider(std::make_shared<engine::ads::NoFillProvider>());
    } else if (options.ads == "fail") {
        ads.setProvider(std::make_shared<engine::ads::FailingProvider>());
    } else {
        auto house = std::make_shared<engine::ads::HouseProvider>(engine.assetRoot());
        house->setAutoClose(options.headless);  // nobody is there to press close
        house->setScreen(&engine.service<engine::ScreenInfo>());
        // A stored level of 1 or less: the first level has not been won yet.
        house->setNewPlayer([&engine] { return engine.store().getInt(keys::level) <= 1; });
        // Game time stands still in a pause and under an advert, so it counts play.
        house->setPlayClock([&engine] { return engine.time().frameTime; });
        ads.setProvider(house);
    }
    if (startScene == scenes::loading) return;  // the loading scene makes it
    if (!createKavixAds(engine)) {
        engine::log::warning("ads: the ad controller template \"KavixAds\" cannot be loaded; no adverts this run");
        return;
    }
    engine.flushStarts();
}

}  // namespace app
