#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

// The sign that sound is off, drawn in its rect while the audio device is muted,
// so a stray key never leaves a silent game unexplained. It also owns the mute key:
// every screen carries one, so the key works wherever the player is.
class MuteIcon : public UiWidget, public Registered<MuteIcon> {
public:
    static void describe(Fields& f);

    void start() override;
    void update() override;
    void draw(UiPainter& painter, Rect screen, float scale) override;

    // Whether the icon is on screen now.
    bool shown() const;
    // Whether the active scene of `engine` shows a mute icon now.
    static bool shownIn(const Engine& engine);

private:
    Texture sprite_;  // read live, every drawn frame, as is color_
    Color color_ = Color::white();
    std::string key_ = "M";  // read once, at start; empty: no key
    std::optional<Key> bound_;
};

}  // namespace engine::ui
