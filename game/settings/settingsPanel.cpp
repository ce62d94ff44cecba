#include "game/settings/settingsPanel.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSettings.h"
#include "engine/render/DisplaySettings.h"
#include "engine/store/ProgressStore.h"

namespace {
int storedPercent(const engine::ProgressStore& store, const char* key) {
    return store.has(key) ? std::clamp(store.getInt(key), 0, 100) : 100;
}
}  // namespace

void settingsPanel::describe(engine::Fields& f) {
    f.field("musicSlider", &settingsPanel::musicSlider);
    f.field("effectsSlider", &settingsPanel::effectsSlider);
    f.field("musicText", &settingsPanel::musicText);
    f.field("effectsText", &settingsPanel::effectsText);
    f.field("muteText", &settingsPanel::muteText);
    f.field("qualityText", &settingsPanel::qualityText);
    f.field("frameCapText", &settingsPanel::frameCapText);
    f.field("quitButton", &settingsPanel::quitButton);
    f.field("volumeStep", &settingsPanel::volumeStep, {1, 100});
    f.handler("btnMusicDown", &settingsPanel::btnMusicDown);
    f.handler("btnMusicUp", &settingsPanel::btnMusicUp);
    f.handler("btnEffectsDown", &settingsPanel::btnEffectsDown);
    f.handler("btnEffectsUp", &settingsPanel::btnEffectsUp);
    f.handler("btnMute", &settingsPanel::btnMute);
    f.handler("btnQuality", &settingsPanel::btnQuality);
    f.handler("btnFrameCap", &settingsPanel::btnFrameCap);
    f.handler("btnQuit", &settingsPanel::btnQuit);
}

void settingsPanel::start() {
    // Nothing on the screen may promise what the platform cannot do.
    if (quitButton && !world().canQuit()) quitButton->setActive(false);
    refresh();
}

void settingsPanel::onEnable() { refresh(); }

std::string settingsPanel::qualityLabel(int quality) {
    const char* name = quality >= 100 ? "High" : quality >= 75 ? "Medium" : "Low";
    return std::string("Quality: ") + name + " (" + std::to_string(quality) + "%)";
}

std::string settingsPanel::frameCapLabel(int cap) {
    return cap > 0 ? "Frame rate: " + std::to_string(cap) + " fps" : std::string("Frame rate: display");
}

void settingsPanel::addVolume(Channel channel, int delta) {
    engine::ProgressStore& store = this->store();
    const char* key = channel == kMusic ? engine::audio::kMusicVolumeKey : engine::audio::kEffectsVolumeKey;
    store.setInt(key, std::clamp(storedPercent(store, key) + delta, 0, 100));
    engine::audio::applyAudioSettings(store, world().audio());
    refresh();
}

void settingsPanel::btnMute() {
    engine::audio::toggleMute(store(), world().audio());
    refresh();
}

void settingsPanel::btnQuality() {
    engine::ProgressStore& store = this->store();
    store.setInt(engine::render::kDrawQualityKey, engine::render::nextDrawQuality(engine::render::drawQuality(store)));
    refresh();
}

void settingsPanel::btnFrameCap() {
    engine::ProgressStore& store = this->store();
    store.setInt(engine::render::kFrameCapKey, engine::render::nextFrameCap(engine::render::frameCap(store)));
    refresh();
}

void settingsPanel::btnQuit() { world().requestQuit(); }

void settingsPanel::refresh() {
    const engine::ProgressStore& store = this->store();
    const int music = storedPercent(store, engine::audio::kMusicVolumeKey);
    const int effects = storedPercent(store, engine::audio::kEffectsVolumeKey);
    if (musicSlider) musicSlider->setValue(static_cast<float>(music) / 100);
    if (effectsSlider) effectsSlider->setValue(static_cast<float>(effects) / 100);
    if (musicText) musicText->setText(std::to_string(music) + "%");
    if (effectsText) effectsText->setText(std::to_string(effects) + "%");
    if (muteText) muteText->setText(store.getInt(engine::audio::kMutedKey) != 0 ? "Sound: off" : "Sound: on");
    if (qualityText) qualityText->setText(qualityLabel(engine::render::drawQuality(store)));
    if (frameCapText) frameCapText->setText(frameCapLabel(engine::render::frameCap(store)));
}
