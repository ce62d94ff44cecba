#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdProvider.h"
#include "engine/ads/HouseUnit.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"

namespace engine::ads {

// Our own adverts, for desktop and headless runs: each ad unit id is a data
// file (HouseUnit) that decides whether loads fill, how long they take and how
// long the advert runs. A shown advert covers the whole window with a card,
// its countdown and, once the countdown allows, a close button; a rewarded one
// pays only when its countdown has run out. With autoClose (headless) an
// advert closes itself at the end of its countdown.
class HouseProvider : public AdProvider {
public:
    explicit HouseProvider(std::string assetRoot) : assetRoot_(std::move(assetRoot)) {}
    std::string name() const override { return "house"; }
    void setAutoClose(bool on) { autoClose_ = on; }

    void load(const std::shared_ptr<Advert>& ad, const AdRequest& request) override;
    void show(const std::shared_ptr<Advert>& ad) override;
    void advance(float seconds) override;
    bool covering() const override { return showing_ != nullptr; }
    void draw(ui::UiPainter& painter) override;
    void handleInput(const Input& input, Vec2 screenSize) override;

    // The advert on screen.
    float remaining() const { return showing_ ? std::max(0.0f, unit_.countdown - elapsed_) : 0; }
    bool canClose() const { return showing_ && elapsed_ + 1e-4f >= unit_.closeAfter; }
    // Closes the advert on screen when its countdown allows; false otherwise.
    bool close();
    // Where the close button is on a screen of this size (pixels, top-left origin).
    static ui::Rect closeButton(Vec2 screenSize);

private:
    const HouseUnit* unit(const std::string& unitId, std::string& error);
    const ui::TextLayout& layout(const std::string& text, float size, const ui::FontMetrics& metrics);

    struct Pending {
        std::weak_ptr<Advert> advert;
        float remaining = 0;
        bool fill = false;
        std::string message;
    };
    std::string assetRoot_;
    bool autoClose_ = false;
    std::map<std::string, HouseUnit, std::less<>> units_;
    std::vector<Pending> pending_;
    std::shared_ptr<Advert> showing_;
    HouseUnit unit_;
    float elapsed_ = 0;
    bool paid_ = false;
    bool closeArmed_ = false;  // the pointer went down on the close button
    std::map<std::pair<std::string, float>, ui::TextLayout> layouts_;
};

}  // namespace engine::ads
