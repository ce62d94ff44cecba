#include "game/menu/MenuReport.h"

#include "engine/core/Engine.h"
#include "game/menu/mainManage.h"
#include "game/state/SceneNames.h"

namespace game {

namespace {
nlohmann::json text(const engine::Ref<engine::ui::Text>& t) { return t ? t->text() : std::string(); }

// A price the player can see, or null when its panel is hidden.
nlohmann::json price(const engine::Ref<engine::ui::Text>& t) {
    // Null marks a step without a visible price, such as one at the top level; a visible price
    // stays the string on screen.
    if (!t || !t->gameObject().activeInHierarchy()) return nullptr;
    return t->text();
}

bool shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }

nlohmann::json row(const engine::Ref<engine::ui::Text>& step, const engine::Ref<engine::ui::Text>& effect) {
    return {{"step", text(step)}, {"effect", text(effect)}};
}
}  // namespace

void writeMenuReport(engine::Engine& engine, nlohmann::json& report) {
    engine::GameObject* o = engine.find(names::gameManage_main);
    mainManage* m = o ? o->getComponent<mainManage>() : nullptr;
    if (!m) return;
    const bool news = m->unlockNewText && m->unlockNewText->gameObject().activeInHierarchy();
    report["menu"] = {{"coinText", text(m->coinText)},
                      {"levelText", text(m->levelText)},
                      {"upgrades", {{"life", row(m->stepTextLife, m->effectTextLife)},
                                    {"atk", row(m->stepTextAtk, m->effectTextAtk)},
                                    {"speed", row(m->stepTextSpeed, m->effectTextSpeed)}}},
                      // The unlock notice while it shows, else "".
                      {"unlockNews", news ? text(m->unlockNewText) : nlohmann::json("")},
                      {"zombieNum", m->shownZombieNum()},
                      {"skillText", text(m->skillText)},
                      {"lifeLevel", m->shownLifeLevel()},
                      {"atkLevel", m->shownAtkLevel()},
                      {"speedLevel", m->shownSpeedLevel()},
                      {"prices", {{"life", price(m->pieceTextLife)}, {"atk", price(m->pieceTextAtk)},
                                  {"speed", price(m->pieceTextSpeed)}}},
                      {"locked", shown(m->lockText)},
                      {"unlockText", shown(m->lockText) ? text(m->unlockText) : nlohmann::json("")},
                      {"noMoneyShown", shown(m->noMoneyUI)},
                      {"noVideoShown", shown(m->noVideoUI)},
                      // Set by a purchase only: it stays after the confirmation has faded.
                      {"successText", text(m->succesText)}};
}

}  // namespace game
