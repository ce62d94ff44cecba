#include "game/settings/SettingsReport.h"

#include "engine/audio/AudioSettings.h"
#include "engine/core/Engine.h"
#include "engine/render/DisplaySettings.h"
#include "engine/store/ProgressStore.h"
#include "engine/ui/MuteIcon.h"
#include "game/settings/settingsPanel.h"

namespace game {

void writeSettingsReport(engine::Engine& engine, nlohmann::json& report) {
    const engine::ProgressStore& store = engine.store();
    auto percent = [&](const char* key) { return store.has(key) ? store.getInt(key) : 100; };
    bool open = false;
    for (const auto& o : engine.objects())
        if (auto* p = o->getComponent<settingsPanel>(); p && p->isActiveAndEnabled() && !o->removalPending()) open = true;
    const bool muted = store.getInt(engine::audio::kMutedKey) != 0;
    const bool icon = engine::ui::MuteIcon::shownIn(engine);
    report["settings"] = {{"muted", muted},
                          {"muteIcon", icon},
                          {"musicVolume", percent(engine::audio::kMusicVolumeKey)},
                          {"effectsVolume", percent(engine::audio::kEffectsVolumeKey)},
                          {"drawQuality", engine::render::drawQuality(store)},
                          {"frameCap", engine::render::frameCap(store)},
                          {"open", open}};
    if (report.contains("controls")) {
        report["controls"]["muted"] = muted;
        report["controls"]["muteIcon"] = icon;
    }
}

}  // namespace game
