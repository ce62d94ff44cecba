#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/VirtualJoystick.h"

// The leader the player steers. Its zombies follow the points below it; it
// spawns the starting horde, counts the horde, spreads the points as the horde
// grows, sets the joystick's speed from the speed upgrade, and declares the
// loss when the horde is gone.
class player : public engine::Component {
public:
    int zombieCount = 0;
    engine::Texture zombieColor;
    engine::Ref<engine::GameObject> targetPoints;
    engine::Ref<engine::GameObject> jiantou;
    engine::Ref<engine::ui::VirtualJoystick> moveStick;
    std::vector<engine::Template> zombieObj;
    std::vector<float> speedLevel;
    int zombieCountTemp = 0;
    int level = 0;

    static void describe(engine::Fields& f);

    void begin();
    void addZombie();
    void zombieAdd();
    void zombieDown();

private:
    void createZombie();
    void scaleCheck();
    void notePeak();  // the largest horde of the level, for its loss hint
};
