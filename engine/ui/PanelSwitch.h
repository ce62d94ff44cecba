#pragma once

#include "engine/core/GameObject.h"

namespace engine::ui {

// Buttons show and hide a panel through this ("PanelSwitch.show" on the panel's object).
class PanelSwitch : public Component {
public:
    static void describe(Fields& f) {
        f.handler("show", &PanelSwitch::show);
        f.handler("hide", &PanelSwitch::hide);
    }
    void show() { gameObject().setActive(true); }
    void hide() { gameObject().setActive(false); }
};

}  // namespace engine::ui
