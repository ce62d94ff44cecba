#pragma once

#include "engine/core/Engine.h"

namespace engine::ui {

// Hides its object `seconds` of game time after every activation: notices and
// confirmations that show, start over when shown again, and go by themselves.
class HideAfter : public Component {
public:
    float seconds = 1.5f;  // game-time seconds; read at each enable, so a change waits for the next show

    static void describe(Fields& f) { f.field("seconds", &HideAfter::seconds, {0, 3600}); }
    void onEnable() override { due_ = time().frameTime + seconds; }
    void update() override {
        if (time().frameTime >= due_) gameObject().setActive(false);
    }

private:
    double due_ = 0;
};

}  // namespace engine::ui
