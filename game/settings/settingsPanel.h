#pragma once

#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"

// The settings screen, opened from the menu and from the pause panel: music and
// effects volume in steps of 10 %, mute, drawing quality and the frame cap, and
// on desktop a Quit button. Every change goes to the progress store at once and
// takes effect at once; the screen only shows what the store holds.
class settingsPanel : public engine::Component {
public:
    // The sliders and texts are written at each enable and after each press.
    engine::Ref<engine::ui::Slider> musicSlider;
    engine::Ref<engine::ui::Slider> effectsSlider;
    engine::Ref<engine::ui::Text> musicText;
    engine::Ref<engine::ui::Text> effectsText;
    engine::Ref<engine::ui::Text> muteText;
    engine::Ref<engine::ui::Text> qualityText;
    engine::Ref<engine::ui::Text> frameCapText;
    engine::Ref<engine::GameObject> quitButton;  // hidden once, at start, where the platform cannot quit
    int volumeStep = 10;  // percent per press; read live, at each press

    static void describe(engine::Fields& f);
    void onEnable() override;
    void start() override;

    void btnMusicDown() { addVolume(kMusic, -volumeStep); }
    void btnMusicUp() { addVolume(kMusic, volumeStep); }
    void btnEffectsDown() { addVolume(kEffects, -volumeStep); }
    void btnEffectsUp() { addVolume(kEffects, volumeStep); }
    void btnMute();
    void btnQuality();
    void btnFrameCap();
    void btnQuit();

    // The texts the screen shows for a stored value.
    static std::string qualityLabel(int quality);
    static std::string frameCapLabel(int cap);

private:
    enum Channel { kMusic, kEffects };
    void addVolume(Channel channel, int delta);
    void refresh();
};
