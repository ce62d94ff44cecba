#pragma once

#include <memory>
#include <string>

#include "engine/ads/Advert.h"
#include "engine/core/Input.h"

namespace engine::ui {
class UiPainter;
}

namespace engine::ads {

enum class Notification { Loaded, FailedToLoad, Opening, FailedToShow, EarnedReward, Closed };

// Where a provider hands its notifications; safe to call from any thread. The
// service delivers them on the main thread at its next frame.
class NotificationSink {
public:
    virtual ~NotificationSink() = default;
    virtual void post(const std::shared_ptr<Advert>& ad, Notification n, AdEventArgs args = {}) = 0;
    virtual void postInitialized() = 0;
};

// The seam between the game and an advertising network: the house adverts on
// desktop and in headless runs, a scripted one in tests, a mobile SDK's bridge
// on a phone. Every call comes on the main thread.
class AdProvider {
public:
    virtual ~AdProvider() = default;
    virtual std::string name() const = 0;
    void attach(NotificationSink& sink) { sink_ = &sink; }

    virtual void initialize() { sink().postInitialized(); }
    virtual void load(const std::shared_ptr<Advert>& ad, const AdRequest& request) = 0;
    // Why a loaded advert may not show now (a frequency cap, a player too new for
    // adverts), or empty when it may. A declined advert stays loaded and its
    // owner hears a failure to show.
    virtual std::string declineShow(const Advert& ad) {
        (void)ad;
        return {};
    }
    // Only called for a loaded advert; it is not loaded any more once shown.
    virtual void show(const std::shared_ptr<Advert>& ad) = 0;

    // Time passes for the provider (wall time in the window, frame time headless).
    virtual void advance(float seconds) { (void)seconds; }
    // An advert covers the game: the game does not tick and input goes to the advert.
    virtual bool covering() const { return false; }
    virtual void draw(ui::UiPainter& painter) { (void)painter; }
    // The words on the advert covering the game, markup stripped; empty when none is.
    virtual std::string overlayText() const { return {}; }
    // Adverts declined so far for the frequency cap, and because the player was new.
    virtual int skippedByCap() const { return 0; }
    virtual int heldForNewPlayer() const { return 0; }
    virtual void handleInput(const Input& input, Vec2 screenSize) {
        (void)input;
        (void)screenSize;
    }

protected:
    NotificationSink& sink() { return *sink_; }

private:
    NotificationSink* sink_ = nullptr;
};

}  // namespace engine::ads
