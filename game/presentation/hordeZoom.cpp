#include "game/presentation/hordeZoom.h"

#include <algorithm>
#include <cmath>

#include "game/horde/player.h"
#include "game/presentation/smoothFollow.h"
#include "engine/math/Portable.h"

float hordeZoom::extraFor(int n) const { return std::clamp(static_cast<float>(n) * perZombie, 0.0f, maxExtra); }

void hordeZoom::update() {
    auto* follow = gameObject().getComponent<smoothFollow>();
    if (!follow || !target) return;
    if (!based_) {  // the follow took its offset at its creation step, before the first update
        base_ = {follow->posTempX, follow->posTempY, follow->posTempZ};
        based_ = true;
    }
    const float length = base_.length();
    if (length < 1e-4f) return;
    const auto* p = target->getComponent<player>();
    const float goal = extraFor(p ? p->zombieCountTemp : 0);
    const float dt = deltaTime();
    extra_ += (goal - extra_) * (easeTime > 0 ? 1 - engine::portable::exp(-dt / easeTime) : 1.0f);
    const engine::Vec3 o = base_ * ((length + extra_) / length);
    follow->posTempX = o.x;
    follow->posTempY = o.y;
    follow->posTempZ = o.z;
}
