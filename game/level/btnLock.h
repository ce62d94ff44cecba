#pragma once

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"

class gameManage;

// The cool-down of one skill button: fills its lock overlay at every use and
// empties it over CD seconds of physics steps, then makes the skill ready again.
class btnLock : public engine::Component {
public:
    engine::Ref<engine::ui::Image> lockShow;
    float CD = 0;
    std::string btnName;
    bool coolingDown = false;
    engine::Ref<gameManage> gm;

    static void describe(engine::Fields& f);
    void start() override;
    void fixedUpdate() override;

    void begin();
};
