#pragma once

#include <optional>

#include "engine/core/Engine.h"
#include "game/crates/Crate.h"

// Builds the game's three crates when its object is created, before any
// component's first tick, and holds them for everyone for the whole run. A
// second manager (its scene loaded again) builds them afresh.
class CrateManager : public engine::Component {
public:
    static inline std::optional<Crate> crate1, crate2, crate3;

    void awake() override { buildCatalogue(); }

    static void buildCatalogue();
    // Crate 1, 2 or 3 of the catalogue; none for any other number or before a build.
    static Crate* crateNumber(int number);
    // What opening crate 1, 2 or 3 costs, in coins; 0 for any other number.
    static int price(int number);
    // 1, 2 or 3 for a crate of the catalogue, 0 for any other crate.
    static int numberOf(const Crate& crate);
};
