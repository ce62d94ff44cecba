/*
 * Spends the menu's coins by reading the price texts and pressing the same buttons a player would.
 * Each pass walks the whole roster with btnNext(), notes the cheapest affordable step, pages to
 * its type and presses its upgrade button. It relies on btnNext() refreshing the texts before it
 * returns, and on a fall in the coin count as the sign of a purchase.
 */
#include "game/menu/AutoShopper.h"

#include <charconv>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/menu/mainManage.h"
#include "game/state/SceneNames.h"

namespace game {

namespace {
// The price a text shows, or none when its panel is hidden (a maxed step).
int shownPrice(const engine::Ref<engine::ui::Text>& t) {
    // The largest int stands for "no price": best starts at the same value and the test is a
    // strict less-than, so such a step is not picked.
    if (!t || !t->gameObject().activeInHierarchy()) return std::numeric_limits<int>::max();
    const std::string& s = t->text();
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() ? v : std::numeric_limits<int>::max();
}

enum class Step { None, Life, Atk, Speed };
}  // namespace

int shopCheapestFirst(engine::Engine& engine) {
    engine::GameObject* o = engine.find(names::gameManage_main);
    mainManage* m = o ? o->getComponent<mainManage>() : nullptr;
    if (!m) return 0;
    const int types = static_cast<int>(m->zombieObj.size());
    if (types == 0) return 0;
    int bought = 0;
    // Shown prices are rounded down while the purchase test is not: a step the
    // menu refuses is left out of this visit.
    std::vector<bool> refused(static_cast<size_t>(types) * 2 + 1, false);
    // Each pass tries one step, so a visit makes at most 64 purchases.
    for (int guard = 0; guard < 64; ++guard) {
        int best = std::numeric_limits<int>::max(), bestType = -1;
        Step bestStep = Step::None;
        for (int i = 0; i < types; ++i) {
            const int type = m->shownZombieNum();
            if (!(m->lockText && m->lockText->activeSelf())) {
                const int life = shownPrice(m->pieceTextLife), atk = shownPrice(m->pieceTextAtk);
                if (!refused[static_cast<size_t>(type) * 2] && life <= m->coinCount && life < best)
                    best = life, bestType = type, bestStep = Step::Life;
                if (!refused[static_cast<size_t>(type) * 2 + 1] && atk <= m->coinCount && atk < best)
                    best = atk, bestType = type, bestStep = Step::Atk;
            }
            // btnNext() wraps round, so after one call per type the menu shows the type it started
            // with.
            m->btnNext();
        }
        const int speed = shownPrice(m->pieceTextSpeed);
        if (!refused.back() && speed <= m->coinCount && speed < best) best = speed, bestStep = Step::Speed;
        if (bestStep == Step::None) break;
        while (bestStep != Step::Speed && m->shownZombieNum() != bestType) m->btnNext();
        const int before = m->coinCount;
        if (bestStep == Step::Life) m->btnUpgradeLife();
        else if (bestStep == Step::Atk) m->btnUpgradeAtk();
        else m->btnUpgradeSpeed();
        if (m->coinCount < before) {
            ++bought;
        } else {
            // Life and attack of type t use slots 2t and 2t + 1, and speed the last one: with 3
            // types, the attack of type 2 is slot 5 and speed is slot 6.
            const size_t slot = bestStep == Step::Speed ? refused.size() - 1
                                                        : static_cast<size_t>(bestType) * 2 + (bestStep == Step::Atk);
            refused[slot] = true;
        }
    }
    return bought;
}

}  // namespace game
