#include "engine/ads/HouseProvider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiPainter.h"

namespace engine::ads {

HouseProvider::HouseProvider(std::string assetRoot) : assetRoot_(std::move(assetRoot)) {
    std::string error;
    policy_ = loadHousePolicy(assetRoot_, error);
    if (!error.empty()) log::error("ads: " + error + "; the default cap applies");
}

// Units are parsed on first use and kept by id. A failure is not kept, so the file is tried again
// at the next request. The returned pointer stays good when more units are added, since map
// entries do not move.
const HouseUnit* HouseProvider::unit(const std::string& unitId, std::string& error) {
    if (auto it = units_.find(unitId); it != units_.end()) return &it->second;
    auto u = loadHouseUnit(assetRoot_, unitId, error);
    if (!u) return nullptr;
    return &units_.emplace(unitId, *u).first->second;
}

void HouseProvider::load(const std::shared_ptr<Advert>& ad, const AdRequest&) {
    std::string error;
    const HouseUnit* u = unit(ad->unitId(), error);
    if (!u) {
        log::warning("ads: " + error);
        // A bad unit becomes a load with no latency, so its failure is posted by the next advance,
        // even one of 0 seconds, and not from inside load.
        pending_.push_back({ad, 0, false, error});
        return;
    }
    pending_.push_back({ad, u->latency, u->fill, u->fill ? "" : "no fill for ad unit '" + ad->unitId() + "'"});
}

std::string HouseProvider::declineShow(const Advert& ad) {
    if (ad.offersReward()) return {};  // asked for: never capped
    if (newPlayer_ && newPlayer_()) {
        ++heldForNewPlayer_;
        return "held back: no unasked adverts before the first win";
    }
    if (lastUnasked_) {
        const double wait = *lastUnasked_ + policy_.unaskedEvery - playNow();
        if (wait > 0) {
            ++skippedByCap_;
            return "frequency cap: the next unasked advert may show in " + std::to_string(static_cast<int>(std::ceil(wait))) +
                   " s of play";
        }
    }
    return {};
}

void HouseProvider::show(const std::shared_ptr<Advert>& ad) {
    if (showing_) {
        sink().post(ad, Notification::FailedToShow, {.message = "another advert is on screen"});
        return;
    }
    std::string error;
    const HouseUnit* u = unit(ad->unitId(), error);
    if (!u) {
        sink().post(ad, Notification::FailedToShow, {.message = error});
        return;
    }
    showing_ = ad;
    closeArmed_ = false;
    unit_ = *u;
    if (!ad->offersReward()) {
        lastUnasked_ = playNow();
        // The same wait for every unit: a rewarded unit's own closeAfter is for the shows that pay.
        unit_.closeAfter = std::min(policy_.skipAfter, unit_.countdown);
    }
    elapsed_ = 0;
    paid_ = false;
    sink().post(ad, Notification::Opening);
}

void HouseProvider::advance(float seconds) {
    if (!(seconds > 0)) seconds = 0;
    if (!showing_) ownPlay_ += seconds;
    for (Pending& p : pending_) {
        p.remaining -= seconds;
        if (p.remaining > 0) continue;
        if (auto ad = p.advert.lock()) {
            if (p.fill)
                sink().post(ad, Notification::Loaded);
            else
                sink().post(ad, Notification::FailedToLoad, {.message = p.message});
        }
    }
    std::erase_if(pending_, [](const Pending& p) { return p.remaining <= 0 || p.advert.expired(); });

    if (!showing_) return;
    elapsed_ += seconds;
    if (elapsed_ + 1e-4f >= unit_.countdown) {
        // The game decides what a reward is worth, also for a show that offers none.
        if (showing_->kind() == AdKind::Rewarded && !paid_) {
            paid_ = true;
            sink().post(showing_, Notification::EarnedReward, {.rewardType = "coins", .rewardAmount = 1});
        }
        if (autoClose_) close();
    }
}

bool HouseProvider::close() {
    if (!canClose()) return false;
    // Post before the reset: the queued notification takes its own reference and keeps the advert
    // alive until it is delivered.
    sink().post(showing_, Notification::Closed);
    showing_.reset();
    return true;
}

ui::Rect HouseProvider::closeButton(Vec2 screen, float pixelRatio, Insets safe) {
    const float thumb = kMinTouchCssPx * std::max(pixelRatio, 0.1f);
    const float size = std::max(std::clamp(std::min(screen.x, screen.y) * 0.08f, 32.0f, 96.0f), thumb);
    return {screen.x - safe.right - size * 1.4f, safe.top + size * 0.4f, size, size};
}

void HouseProvider::handleInput(const Input& input, Vec2 screenSize) {
    if (!showing_) return;
    if (input.keyDown(Key::Escape)) {
        close();
        return;
    }
    // A tap is a press and a release on the button: the release of the tap that
    // opened the advert must not close it.
    const ui::Rect b = closeButtonOn(screenSize);
    const Vec2 p = input.pointer.position;
    const bool inside = p.x >= b.x && p.x <= b.x + b.w && p.y >= b.y && p.y <= b.y + b.h;
    if (input.pointer.pressedThisFrame) closeArmed_ = inside && canClose();
    if (input.pointer.releasedThisFrame) {
        if (closeArmed_ && inside) close();
        closeArmed_ = false;
    }
}

const ui::TextLayout& HouseProvider::layout(const std::string& text, float size, const ui::FontMetrics& metrics,
                                            float wrap) {
    auto key = std::make_tuple(text, size, wrap);
    auto it = layouts_.find(key);
    if (it != layouts_.end()) return it->second;
    auto runs = ui::parseRichText(text, Color::white(), size);
    return layouts_.emplace(key, ui::layoutText(runs, metrics, wrap, ui::Align::Center)).first->second;
}

std::string HouseProvider::countdownText() const {
    if (!showing_) return {};
    if (showing_->offersReward()) {
        const int left = static_cast<int>(std::ceil(remaining() - 1e-4f));
        return left > 0 ? "Reward in " + std::to_string(left) : "<color=#FFE066FF>Reward earned</color>";
    }
    // Not asked for: it says only when it can be skipped, and promises nothing.
    if (canClose()) return {};
    return "Skip in " + std::to_string(static_cast<int>(std::ceil(unit_.closeAfter - elapsed_ - 1e-4f)));
}

std::string HouseProvider::closeNote() const {
    // Say what closing now costs before the player finds out.
    if (!canClose() || !showing_->offersReward() || paid_) return {};
    return "<color=#C8CCD2FF>closing now: no reward</color>";
}

std::string HouseProvider::overlayText() const {
    if (!showing_) return {};
    std::string out;
    for (const std::string& t : {countdownText(), unit_.headline, unit_.caption, closeNote()}) {
        if (t.empty()) continue;
        if (!out.empty()) out += '\n';
        out += ui::stripRichText(t);
    }
    return out;
}

void HouseProvider::draw(ui::UiPainter& painter) {
    if (!showing_) return;
    const Vec2 screen = painter.screenSize();
    const float unitSize = std::max(12.0f, std::min(screen.x, screen.y) / 18);
    painter.fillRect({0, 0, screen.x, screen.y}, Color{0.04f, 0.05f, 0.07f, 1});
    // Sizes change with the window: keep the cache small, and never empty it while a
    // frame holds layouts from it.
    if (layouts_.size() > 64) layouts_.clear();

    // The poster's lines, wrapped to the window rather than cut at its edges; the
    // art takes what room they leave, keeping its 2:1 shape.
    const float wrap = screen.x * 0.92f;
    const ui::TextLayout* headline =
        unit_.headline.empty() ? nullptr : &layout(unit_.headline, unitSize * 1.3f, painter.metrics(), wrap);
    const ui::TextLayout* caption =
        unit_.caption.empty() ? nullptr : &layout(unit_.caption, unitSize * 0.8f, painter.metrics(), wrap);
    const float topBand = std::max(unitSize * 2.2f, closeButtonOn(screen).y + closeButtonOn(screen).h + unitSize * 0.3f);
    const float textBand = unitSize * 0.8f + (headline ? headline->height : 0) +
                           (caption ? caption->height + unitSize * 0.2f : 0);
    float w = screen.x * 0.92f, h = w / 2;
    if (h > screen.y - textBand - topBand) {
        h = std::max(0.0f, screen.y - textBand - topBand);
        w = h * 2;
    }
    const float top = topBand + std::max(0.0f, (screen.y - textBand - topBand - h) / 2);
    if (!unit_.art.empty()) painter.image({(screen.x - w) / 2, top, w, h}, Texture{unit_.art}, Color::white());
    float y = top + h + unitSize * 0.4f;
    if (headline) {
        painter.text({(screen.x - wrap) / 2, y}, *headline);
        y += headline->height + unitSize * 0.2f;
    }
    if (caption) painter.text({(screen.x - wrap) / 2, y}, *caption);

    const std::string count = countdownText();
    if (!count.empty()) {
        const ui::TextLayout& l = layout(count, unitSize, painter.metrics());
        const Insets safe = screen_ ? screen_->safeArea : Insets{};  // clear of a notch
        painter.fillRect({safe.left + unitSize * 0.4f, safe.top + unitSize * 0.4f, l.width + unitSize, l.height + unitSize * 0.4f},
                         Color{0, 0, 0, 0.6f});
        painter.text({safe.left + unitSize * 0.9f, safe.top + unitSize * 0.6f}, l);
    }
    if (canClose()) {
        ui::Rect b = closeButtonOn(screen);
        painter.fillRect(b, Color{0.9f, 0.9f, 0.92f, 1});
        const ui::TextLayout& x = layout("<color=#101418FF>X</color>", b.h * 0.7f, painter.metrics());
        painter.text({b.x + (b.w - x.width) / 2, b.y + (b.h - x.height) / 2}, x);
        if (const std::string note = closeNote(); !note.empty()) {
            const ui::TextLayout& warn = layout(note, unitSize * 0.6f, painter.metrics());
            painter.text({b.x - warn.width - unitSize * 0.4f, b.y + (b.h - warn.height) / 2}, warn);
        }
    }
}

}  // namespace engine::ads
