#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/ads/AdProvider.h"
#include "engine/ads/HousePolicy.h"
#include "engine/ads/HouseUnit.h"
#include "engine/core/ScreenInfo.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"

namespace engine::ads {

// Our own adverts, for desktop and headless runs: each ad unit id is a data
// file (HouseUnit) that decides whether loads fill, how long they take and how
// long the advert runs. A shown advert covers the whole window with a card,
// its countdown and, once the countdown allows, a close button; a rewarded one
// pays only when its countdown has run out. With autoClose (headless) an
// advert closes itself at the end of its countdown.
// Adverts that offer no reward are the ones a player did not ask for: none while
// the player is new, at most one per HousePolicy::unaskedEvery seconds of play,
// each closable after HousePolicy::skipAfter seconds, and none of them talks of a reward.
class HouseProvider : public AdProvider {
public:
    explicit HouseProvider(std::string assetRoot);
    std::string name() const override { return "house"; }
    void setAutoClose(bool on) { autoClose_ = on; }
    void setPolicy(const HousePolicy& policy) { policy_ = policy; }
    const HousePolicy& policy() const { return policy_; }
    // While this answers true the player is new and sees no advert they did not ask for.
    void setNewPlayer(std::function<bool()> isNew) { newPlayer_ = std::move(isNew); }
    // Seconds of play so far, which neither a pause nor an advert adds to. Without
    // it, the seconds this provider has been advanced while no advert showed.
    void setPlayClock(std::function<double()> clock) { playClock_ = std::move(clock); }

    void load(const std::shared_ptr<Advert>& ad, const AdRequest& request) override;
    std::string declineShow(const Advert& ad) override;
    void show(const std::shared_ptr<Advert>& ad) override;
    void advance(float seconds) override;
    bool covering() const override { return showing_ != nullptr; }
    void draw(ui::UiPainter& painter) override;
    void handleInput(const Input& input, Vec2 screenSize) override;
    std::string overlayText() const override;
    int skippedByCap() const override { return skippedByCap_; }
    int heldForNewPlayer() const override { return heldForNewPlayer_; }

    // The advert on screen.
    float remaining() const { return showing_ ? std::max(0.0f, unit_.countdown - elapsed_) : 0; }
    bool canClose() const { return showing_ && elapsed_ + 1e-4f >= unit_.closeAfter; }
    // Closes the advert on screen when its countdown allows; false otherwise.
    bool close();
    // Where the close button is on a screen of this size (pixels, top-left origin): at
    // least 44 CSS px at this pixel ratio, inside the safe area's top right corner.
    static ui::Rect closeButton(Vec2 screenSize, float pixelRatio = 1, Insets safeArea = {});
    // The screen whose pixel ratio and safe area the overlay follows (none: 1 and none).
    void setScreen(const ScreenInfo* screen) { screen_ = screen; }

private:
    ui::Rect closeButtonOn(Vec2 screenSize) const {
        return screen_ ? closeButton(screenSize, screen_->pixelRatio, screen_->safeArea) : closeButton(screenSize);
    }
    double playNow() const { return playClock_ ? playClock_() : ownPlay_; }
    // The texts of the advert on screen, in rich text: the countdown band and the
    // note beside the close button; empty when they show nothing.
    std::string countdownText() const;
    std::string closeNote() const;
    const HouseUnit* unit(const std::string& unitId, std::string& error);
    // Wrapped to `wrap` pixels when it is above 0, centred within them.
    const ui::TextLayout& layout(const std::string& text, float size, const ui::FontMetrics& metrics, float wrap = 0);

    struct Pending {
        std::weak_ptr<Advert> advert;
        float remaining = 0;
        bool fill = false;
        std::string message;
    };
    std::string assetRoot_;
    bool autoClose_ = false;
    HousePolicy policy_;
    std::function<bool()> newPlayer_;
    std::function<double()> playClock_;
    double ownPlay_ = 0;
    std::optional<double> lastUnasked_;  // play time of the last advert shown unasked
    int skippedByCap_ = 0, heldForNewPlayer_ = 0;
    std::map<std::string, HouseUnit, std::less<>> units_;
    std::vector<Pending> pending_;
    std::shared_ptr<Advert> showing_;
    HouseUnit unit_;
    float elapsed_ = 0;
    bool paid_ = false;
    bool closeArmed_ = false;  // the pointer went down on the close button
    std::map<std::tuple<std::string, float, float>, ui::TextLayout> layouts_;
    const ScreenInfo* screen_ = nullptr;
};

}  // namespace engine::ads
