#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"

class CrateOpenerManager;

// Shows a crate's price and odds on its button before it is opened, read from the
// crate itself: row j holds the picture, the percentage and the name of its j-th item.
class CrateOdds : public engine::Component {
public:
    // All read at each refresh (at start and whenever the screen asks).
    int crate = 1;                            // 1, 2 or 3 of the catalogue
    engine::Ref<CrateOpenerManager> opener;   // whose pictures stand for the rewards
    engine::Ref<engine::ui::Text> title;      // the crate's name
    std::vector<engine::Ref<engine::ui::Image>> icons;
    std::vector<engine::Ref<engine::ui::Text>> labels;  // the chance and the prize's short name
    engine::Ref<engine::ui::Text> price;                // what opening it costs

    static void describe(engine::Fields& f);
    // After the opener's start (it sits above the buttons), which builds its pictures.
    void start() override { refresh(); }
    void refresh();
};

// A percentage as a player reads it: at most two decimals, no trailing zeros ("60%", "33.33%").
std::string oddsText(float percent);
