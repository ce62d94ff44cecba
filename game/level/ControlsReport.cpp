/*
 * Adds the pause flag and the state of the two skill buttons to the run report, pairing the
 * readiness flags of gameManage with the fill of the lock image on the matching button.
 */
#include "game/level/ControlsReport.h"

#include "engine/core/Engine.h"
#include "game/level/btnLock.h"
#include "game/level/gameManage.h"
#include "game/state/SceneNames.h"

namespace game {

namespace {
// The lock of the skill button bound to this handler; none when the scene has no such button.
const btnLock* lockOf(engine::Engine& engine, const char* handler) {
    for (const auto& o : engine.objects()) {
        auto* b = o->getComponent<engine::ui::Button>();
        // A button already waiting for removal is passed over, so its lock cannot answer for a
        // live one.
        if (b && b->handler() == handler && !o->removalPending())
            if (auto* l = o->getComponent<btnLock>()) return l;
    }
    return nullptr;
}

nlohmann::json skill(bool ready, const btnLock* lock) {
    return {{"ready", ready}, {"fill", lock && lock->lockShow ? lock->lockShow->fillAmount() : 0.0f}};
}
}  // namespace

void writeControlsReport(engine::Engine& engine, nlohmann::json& report) {
    engine::GameObject* o = engine.findFirstWithTag(tags::gameManage);
    gameManage* gm = o ? o->getComponent<gameManage>() : nullptr;
    if (!gm) return;
    // Only a time scale of exactly 0 counts as paused; 0.5 reports false.
    report["controls"] = {{"paused", engine.time().timeScale == 0},
                          {"skills", {{"heal", skill(gm->btnRecoverDO, lockOf(engine, "gameManage.btnRecover"))},
                                      {"addZombie", skill(gm->btnAddZombieDO, lockOf(engine, "gameManage.btnAddZombie"))}}}};
}

}  // namespace game
