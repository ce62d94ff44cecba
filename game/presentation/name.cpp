#include "game/presentation/name.h"

#include "engine/core/Random.h"
#include "engine/ui/TextLabel3D.h"
#include "game/state/SceneNames.h"

void name::start() {
    engine::GameObject* child = gameObject().findChild(names::nameText);
    auto* label = child ? child->getComponent<engine::ui::TextLabel3D>() : nullptr;
    if (!label) return;
    if (color.a > 0) label->setColor(color);
    else if (!colorList.empty())
        label->setColor(colorList[static_cast<size_t>(engine::random::range(0, static_cast<int>(colorList.size())))]);
    label->setText(nameText);
}

void name::fixedUpdate() {
    if (!parentObj) {
        remove(gameObject());
        return;
    }
    const engine::Vec3 p = parentObj->position();
    gameObject().setPosition({p.x, p.y, p.z - 0.5f * parentObj->localScale().z});
}
