#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"

// A rival horde's floating name: keeps beside its leader every physics step
// and removes itself when the leader is gone.
class name : public engine::Component {
public:
    engine::Ref<engine::GameObject> parentObj;
    std::vector<engine::Color> colorList;  // read once, at start
    std::string nameText;
    engine::Color color{0, 0, 0, 0};  // the horde's, handed over by its leader; unset: one of colorList

    static void describe(engine::Fields& f) { f.field("colorList", &name::colorList); }
    void start() override;
    void fixedUpdate() override;
};
