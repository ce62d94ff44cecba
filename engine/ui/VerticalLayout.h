#pragma once

#include "engine/core/GameObject.h"

namespace engine::ui {

// Stacks the active children of its object from the top down, each at its own
// height, so that rows added at run time (the rival list) fall into place.
class VerticalLayout : public Component {
public:
    // Canvas units; read live, at every late update.
    float spacing = 4;  // between rows
    float padding = 0;  // above the first row

    static void describe(Fields& f) {
        f.field("spacing", &VerticalLayout::spacing, {-10000, 10000});
        f.field("padding", &VerticalLayout::padding, {0, 10000});
    }
    void lateUpdate() override;
    void arrange();
};

}  // namespace engine::ui
