#pragma once

#include "engine/core/Engine.h"

// A unit's health bar: drawn above it in screen space for 3 seconds after a
// hit or a heal; blood_red fills the player's units' bars and blood_green the
// rivals' (the templates give them green and red), its width proportional to the
// unit's full life.
class HPshow : public engine::Component {
public:
    // Hit points left, read live at every draw; the full life is taken from it 0.1 s
    // after start. Both are the unit's zombie's, handed over at its start (and the side
    // at recruitment).
    float HP = 100;
    bool isPlayer = false;  // read live, at every draw
    float HPAll = 0;
    bool bloodPlayDO = false;
    engine::Ref<engine::GameObject> cameraOBJ;
    // Read live, at every draw.
    engine::Texture blood_red;
    engine::Texture blood_green;
    engine::Texture blood_black;

    static void describe(engine::Fields& f);
    void start() override;
    void onGui(engine::Gui& gui) override;

    void hit(float HPdown);
    void recover();

private:
    engine::Routine waitHP();
    engine::Routine waitBloodPlay();
};
