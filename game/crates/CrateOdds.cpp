#include "game/crates/CrateOdds.h"

#include <cstdio>

#include "game/crates/CrateManager.h"
#include "game/crates/CrateOpenerManager.h"
#include "game/crates/CratePrize.h"

void CrateOdds::describe(engine::Fields& f) {
    f.field("crate", &CrateOdds::crate, {1, 3});
    f.field("opener", &CrateOdds::opener);
    f.field("title", &CrateOdds::title);
    f.field("icons", &CrateOdds::icons);
    f.field("labels", &CrateOdds::labels);
    f.field("price", &CrateOdds::price);
}

std::string oddsText(float percent) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(percent));
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s + "%";
}

void CrateOdds::refresh() {
    const Crate* c = CrateManager::crateNumber(crate);
    if (title) title->setText(c ? c->getCrateName() : std::string());
    if (price) price->setText(c ? "Open for " + std::to_string(CrateManager::price(crate)) + " coins" : std::string());
    size_t row = 0;
    if (c)
        c->rewards.forEach([&](const CrateItem& item) {
            const CratePrize* prize = cratePrize(item.getId());
            if (row < labels.size() && labels[row])
                labels[row]->setText(oddsText(item.getProbability()) + (prize ? "  " + std::string(prize->shortName) : ""));
            if (row < icons.size() && icons[row]) {
                const engine::Texture* picture = nullptr;
                if (opener)
                    if (auto it = opener->sprites.find(item.getId()); it != opener->sprites.end()) picture = &it->second;
                if (picture) icons[row]->setSprite(*picture);
                icons[row]->gameObject().setActive(picture != nullptr);
            }
            ++row;
        });
    // Rows the crate has no item for stay out of sight.
    for (size_t r = row; r < labels.size(); ++r)
        if (labels[r]) labels[r]->setText("");
    for (size_t r = row; r < icons.size(); ++r)
        if (icons[r]) icons[r]->gameObject().setActive(false);
}
