#pragma once

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"

class gameManage;

// The cool-down of one skill button: fills its lock overlay at every use and
// empties it over CD seconds of physics steps, then makes the skill ready again.
// The cool-downs are gameManage's (btnRecoverCD, btnAddZombieCD): it hands the pressed
// button its own at each press.
class btnLock : public engine::Component {
public:
    // Both read live, every physics step of a cool-down.
    engine::Ref<engine::ui::Image> lockShow;
    // Seconds of game time the lock under way takes to empty.
    float CD = 0;
    std::string btnName;
    bool coolingDown = false;
    engine::Ref<gameManage> gm;

    static void describe(engine::Fields& f);
    void start() override;
    void fixedUpdate() override;

    void begin();
};
