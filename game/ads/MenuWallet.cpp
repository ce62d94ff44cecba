/*
 * Keeps one process-wide lookup function and forwards wallet queries to it, answering nothing
 * until one is installed.
 */
#include "game/ads/MenuWallet.h"

namespace {
MenuWalletLookup& lookup() {
    static MenuWalletLookup l;
    return l;
}
}  // namespace

void setMenuWalletLookup(MenuWalletLookup l) { lookup() = std::move(l); }

std::optional<MenuWallet> menuWalletOn(engine::GameObject& object) {
    if (!lookup()) return std::nullopt;
    return lookup()(object);
}
