/*
 * Range-checks a reward's chance in percent; NaN fails both comparisons and so is stored as 0.
 */
#include "game/crates/CrateItem.h"

#include "engine/core/Log.h"

void CrateItem::setProbability(float probability) {
    if (probability >= 0 && probability <= 100) {
        probability_ = probability;
        return;
    }
    probability_ = 0;
    engine::log::error("Trying to set a invalid probability! Try it beetween 0 and 100! Probability set to 0!");
}
