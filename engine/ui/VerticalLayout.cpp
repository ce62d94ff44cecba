/*
 * Recomputes the vertical position of each active child that has a UiRect every frame, pinning it
 * to the parent's top edge and leaving its horizontal placement alone.
 */
#include "engine/ui/VerticalLayout.h"

#include "engine/ui/Canvas.h"

namespace engine::ui {

void VerticalLayout::lateUpdate() { arrange(); }

void VerticalLayout::arrange() {
    float y = -padding;
    for (GameObject* child : gameObject().children()) {
        if (!child->activeSelf()) continue;
        auto* r = child->getComponent<UiRect>();
        if (!r) continue;
        r->anchorMin.y = r->anchorMax.y = 1;
        r->pivot.y = 1;
        r->anchoredPosition.y = y;
        // Canvas y points up, so rows go down in negative steps: with no padding, spacing 4 and
        // rows 20 high, they sit at 0, -24 and -48.
        y -= r->sizeDelta.y + spacing;
    }
}

}  // namespace engine::ui
