#include "game/level/btnLock.h"

#include "game/level/gameManage.h"
#include "game/state/SceneNames.h"

void btnLock::describe(engine::Fields& f) {
    f.field("lockShow", &btnLock::lockShow);
}

void btnLock::start() {
    if (engine::GameObject* o = findFirstWithTag(tags::gameManage)) gm = o->getComponent<gameManage>();
    if (lockShow) lockShow->setFillAmount(0);
}

void btnLock::begin() {
    if (lockShow) lockShow->setFillAmount(1);
    coolingDown = true;
}

void btnLock::fixedUpdate() {
    if (!coolingDown) return;
    if (!lockShow) {
        // No overlay to run down: the skill would stay locked for good.
        coolingDown = false;
    } else {
        lockShow->setFillAmount(lockShow->fillAmount() + (-1 / CD) * deltaTime());
        if (lockShow->fillAmount() != 0) return;
        coolingDown = false;
    }
    if (!gm) return;
    if (btnName == "btnRecover") gm->btnRecoverDO = true;
    else if (btnName == "btnAddZombie") gm->btnAddZombieDO = true;
}
