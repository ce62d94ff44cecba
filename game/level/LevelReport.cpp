#include "game/level/LevelReport.h"

#include <map>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/store/ProgressStore.h"
#include "game/horde/player.h"
#include "game/horde/zombie.h"
#include "game/level/LevelStats.h"
#include "game/level/gameManage.h"
#include "game/presentation/hordeCount.h"
#include "game/presentation/rivalArrows.h"
#include "game/civilians/create.h"
#include "game/civilians/people.h"
#include "game/rivals/enemy.h"
#include "game/state/SceneNames.h"

namespace game {

namespace {
// The figure shown over a leader, "" when it carries none.
std::string countLabel(const engine::GameObject& leader) {
    const auto* c = leader.getComponent<hordeCount>();
    return c ? c->label() : std::string();
}
}  // namespace

void writeLevelReport(engine::Engine& engine, nlohmann::json& report) {
    gameManage* gm = nullptr;
    if (engine::GameObject* o = engine.findFirstWithTag(tags::gameManage)) gm = o->getComponent<gameManage>();
    if (!gm) return;  // not a level
    report["levelText"] = gm->levelText ? gm->levelText->text() : "";
    report["coinText"] = gm->coinText ? gm->coinText->text() : "";
    report["level"] = gm->level;

    const rivalArrows* arrows = nullptr;
    if (engine::GameObject* o = engine.find("RivalArrows")) arrows = o->getComponent<rivalArrows>();
    auto rivals = nlohmann::json::array();
    std::map<std::string, std::map<std::string, int>> byHorde;
    int alive = 0, frightened = 0, cowering = 0, spawned = 0;
    for (const auto& o : engine.objects()) {
        if (auto* c = o->getComponent<create>()) spawned += c->spawned();
        if (o->removalPending()) continue;
        if (auto* e = o->getComponent<enemy>()) {
            engine::Vec3 p = o->position();
            rivals.push_back({{"nameText", e->nameText},
                              {"zombieCountTemp", e->zombieCountTemp},
                              {"state", e->stateName()},
                              {"position", {p.x, p.y, p.z}},
                              {"distanceTravelled", e->distanceTravelled()},
                              {"countLabel", countLabel(*o)}});
            if (const rivalArrows::Arrow* a = arrows ? arrows->arrowFor(*e) : nullptr)
                rivals.back()["offscreenArrow"] = {{"x", a->x}, {"y", a->y}, {"angle", a->angle}};
        }
        if (auto* c = o->getComponent<people>()) {
            ++alive;
            frightened += c->frightened();
            cowering += c->cowering();
        }
        if (auto* z = o->getComponent<zombie>()) {
            std::string horde = !z->target ? "none" : z->target->name() == names::playerTarget ? "player" : "rival";
            if (z->dieDO) horde = "dying";
            else if (z->recoverDO) horde = "downed";
            ++byHorde[horde][std::to_string(z->zombieNum)];
        }
    }
    report["rivals"] = rivals;
    report["civilians"] = {{"alive", alive}, {"spawned", spawned}, {"frightened", frightened}, {"cowering", cowering}};
    nlohmann::json zombies = nlohmann::json::object();
    for (const auto& [horde, types] : byHorde) {
        int total = 0;
        nlohmann::json t = nlohmann::json::object();
        for (const auto& [type, n] : types) {
            t[type] = n;
            total += n;
        }
        zombies[horde] = {{"total", total}, {"byType", t}};
    }
    report["zombies"] = zombies;

    if (player* p = gm->playerScript.get()) {
        const engine::Vec3 at = p->gameObject().position();
        report["player"] = {{"zombieCountTemp", p->zombieCountTemp},
                            {"position", {at.x, at.y, at.z}},
                            {"moveSpeed", p->moveStick ? p->moveStick->moveSpeed() : 0.0f},
                            {"holderScale", p->targetPoints ? p->targetPoints->localScale().x : 1.0f},
                            {"countLabel", countLabel(p->gameObject())}};
        if (engine::GameObject* cam = engine.findFirstWithTag(tags::MainCamera)) {
            const engine::Vec3 c = cam->position(), l = p->gameObject().position();
            report["camera"] = {{"distance", engine::distance(c, l)}, {"height", c.y - l.y}};
        }
    }
    const LevelStats& st = engine.service<LevelStats>();
    report["outcome"] = st.outcome;
    report["outcomeTime"] = st.outcomeTime;
    report["counts"] = {{"kills", st.kills},
                        {"bites", st.bites},
                        {"recruitments", st.recruitments},
                        {"removedDeaths", st.removedDeaths},
                        {"downedDeaths", st.downedDeaths},
                        {"coinsEarned", st.coinsEarned},
                        {"contactHits", st.contactHits}};
    // The end panels' figures: seconds of game time, the best the level's stored one.
    if (gm->winShown)
        report["stats"] = {{"time", gm->winFigures.timeMs / 1000.0},
                           {"bites", gm->winFigures.bites},
                           {"kills", gm->winFigures.kills},
                           {"coins", gm->winFigures.coins},
                           {"best", gm->winFigures.bestMs / 1000.0}};
    if (std::string_view(st.outcome) == "lost") report["hint"] = gm->lossHintShown;
    nlohmann::json store = nlohmann::json::object();
    // What a restart would find, not what was meant to be saved.
    for (const auto& [key, value] : engine.store().saved()) store[key] = value;
    report["store"] = store;
    report["storeFailedWrites"] = engine.store().failedWrites();
}

}  // namespace game
