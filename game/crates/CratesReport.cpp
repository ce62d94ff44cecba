#include "game/crates/CratesReport.h"

#include "engine/core/Engine.h"
#include "engine/store/ProgressStore.h"
#include "game/crates/CrateManager.h"
#include "game/crates/CrateOpenerManager.h"
#include "game/crates/CratePrize.h"
#include "game/state/ProgressKeys.h"

namespace game {

void writeCratesReport(engine::Engine& engine, nlohmann::json& report) {
    CrateOpenerManager* opener = nullptr;
    for (const auto& o : engine.objects())
        if ((opener = o->getComponent<CrateOpenerManager>())) break;
    if (!opener) return;
    nlohmann::json crates = nlohmann::json::array();
    for (int n = 1; n <= 3; ++n) {
        const Crate* c = CrateManager::crateNumber(n);
        if (!c) continue;
        nlohmann::json odds = nlohmann::json::array();
        c->rewards.forEach([&](const CrateItem& item) {
            const CratePrize* p = cratePrize(item.getId());
            odds.push_back({{"prize", item.getId()},
                            {"name", p ? std::string(p->name) : std::string()},
                            {"chance", item.getProbability()}});
        });
        crates.push_back({{"name", c->getCrateName()}, {"price", CrateManager::price(n)}, {"odds", odds}});
    }
    nlohmann::json won = nlohmann::json::object();
    const std::string prefix(keys::cratePrizePrefix);
    for (const auto& [key, value] : engine.store().saved())
        if (key.rfind(prefix, 0) == 0) won[key.substr(prefix.size())] = value;
    report["crates"] = {{"coins", opener->coins()},
                        {"crates", crates},
                        {"lastPrize", opener->wonItem},
                        {"lastEffect", opener->lastEffect()},
                        {"note", opener->noteText ? opener->noteText->text() : std::string()},
                        {"prizesWon", won}};
    if (!report.contains("store")) {
        // What a restart would find, as the level's report gives it.
        nlohmann::json store = nlohmann::json::object();
        for (const auto& [key, value] : engine.store().saved()) store[key] = value;
        report["store"] = store;
    }
}

}  // namespace game
