#include "engine/ui/MuteIcon.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine::ui {

void MuteIcon::describe(Fields& f) {
    f.field("sprite", &MuteIcon::sprite_);
    f.field("color", &MuteIcon::color_);
    f.field("key", &MuteIcon::key_);
}

void MuteIcon::start() {
    bound_ = key_.empty() ? std::nullopt : keyFromName(key_);
    if (!key_.empty() && !bound_) log::warning("MuteIcon: no key named '" + key_ + "'");
}

void MuteIcon::update() {
    Engine& e = gameObject().engine();
    if (bound_ && e.input().keyDown(*bound_)) audio::toggleMute(e.store(), e.audio());
}

bool MuteIcon::shown() const {
    return isActiveAndEnabled() && gameObject().engine().audio().muted();
}

bool MuteIcon::shownIn(const Engine& engine) {
    for (size_t i = 0; i < registeredCount(); ++i) {
        const MuteIcon& m = registeredAt(i);
        if (&m.gameObject().engine() == &engine && m.shown()) return true;
    }
    return false;
}

void MuteIcon::draw(UiPainter& painter, Rect r, float) {
    if (!shown() || !(r.w > 0 && r.h > 0)) return;
    if (sprite_.empty()) painter.fillRect(r, color_);
    else painter.image(r, sprite_, color_, {0, 0}, {1, 1});
}

}  // namespace engine::ui
