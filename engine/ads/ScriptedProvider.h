#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdProvider.h"

namespace engine::ads {

// A provider whose every outcome the caller triggers: loads wait until
// finishLoad(), a shown advert until open(), earnReward() or close().
// For tests; nothing happens on its own.
class ScriptedProvider : public AdProvider {
public:
    struct Load {
        std::weak_ptr<Advert> advert;
        AdKind kind;
        std::string unitId;
        bool finished = false;
    };

    std::string name() const override { return "scripted"; }
    void load(const std::shared_ptr<Advert>& ad, const AdRequest&) override {
        loads_.push_back({ad, ad->kind(), ad->unitId()});
    }
    void show(const std::shared_ptr<Advert>& ad) override {
        showing_ = ad;
        shows_.push_back(ad->unitId());
    }
    bool covering() const override { return showing_ != nullptr; }

    // Every load asked for, oldest first, also those whose advert has gone.
    const std::vector<Load>& loads() const { return loads_; }
    const std::vector<std::string>& shows() const { return shows_; }
    // The latest load of this kind that is not finished yet: succeeds or fails.
    bool finishLoad(AdKind kind, bool filled, std::string message = "no fill") {
        for (size_t i = loads_.size(); i-- > 0;) {
            if (loads_[i].kind != kind || loads_[i].finished) continue;
            loads_[i].finished = true;
            auto ad = loads_[i].advert.lock();
            if (!ad) return false;
            if (filled)
                sink().post(ad, Notification::Loaded);
            else
                sink().post(ad, Notification::FailedToLoad, {.message = std::move(message)});
            return true;
        }
        return false;
    }
    void open() { notify(Notification::Opening); }
    void earnReward() { notify(Notification::EarnedReward, {.rewardType = "coins", .rewardAmount = 1}); }
    void close() {
        notify(Notification::Closed);
        showing_.reset();
    }

private:
    void notify(Notification n, AdEventArgs args = {}) {
        if (showing_) sink().post(showing_, n, std::move(args));
    }
    std::vector<Load> loads_;
    std::vector<std::string> shows_;
    std::shared_ptr<Advert> showing_;
};

}  // namespace engine::ads
