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
    int zombieCount = 0;  // zombies the horde starts with; read once, at begin()
    engine::Texture zombieColor;  // read at each zombie made or recruited
    engine::Ref<engine::GameObject> targetPoints;  // rescaled live, whenever the horde's size changes
    engine::Ref<engine::GameObject> jiantou;  // hidden at the loss
    engine::Ref<engine::ui::VirtualJoystick> moveStick;  // given the speed once, at begin()
    // What a new zombie is drawn from, the stored level capping how many; read at
    // begin() and at each zombie made. gameManage's (gameManage::zombieObj), handed over
    // before begin().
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
