#include "game/crates/CrateOpenerManager.h"

#include "engine/core/Log.h"
#include "engine/store/ProgressStore.h"
#include "game/ads/MenuWallet.h"
#include "game/crates/CrateManager.h"
#include "game/crates/CratePrize.h"
#include "game/state/ProgressKeys.h"
#include "game/state/SceneNames.h"

void CrateOpenerManager::describe(engine::Fields& f) {
    f.field("UIChoose", &CrateOpenerManager::UIChoose);
    f.field("UIOpen", &CrateOpenerManager::UIOpen);
    f.field("UIWon", &CrateOpenerManager::UIWon);
    f.field("anim", &CrateOpenerManager::anim);
    f.field("images", &CrateOpenerManager::images);
    f.field("wonIndex", &CrateOpenerManager::wonIndex, {0, 1000});
    f.field("spriteOnWon", &CrateOpenerManager::spriteOnWon);
    f.field("crate1", &CrateOpenerManager::crate1);
    f.field("crate2", &CrateOpenerManager::crate2);
    f.field("crate3", &CrateOpenerManager::crate3);
    f.field("wonText", &CrateOpenerManager::wonText);
    f.field("prizeText", &CrateOpenerManager::prizeText);
    f.field("noteText", &CrateOpenerManager::noteText);
    f.field("coinText", &CrateOpenerManager::coinText);
    f.handler("OpenCrate1", &CrateOpenerManager::OpenCrate1);
    f.handler("OpenCrate2", &CrateOpenerManager::OpenCrate2);
    f.handler("OpenCrate3", &CrateOpenerManager::OpenCrate3);
    f.handler("takeIt", &CrateOpenerManager::takeIt);
}

void CrateOpenerManager::start() {
    // A prize's picture is its tier's: crate1 common, crate2 rare, crate3 epic.
    sprites = {{"crate1", crate1}, {"crate2", crate2}, {"crate3", crate3}};
    for (const CratePrize& p : cratePrizes()) sprites[std::string(p.id)] = p.tier >= 3 ? crate3 : p.tier == 2 ? crate2 : crate1;
    if (wonText) wonCaption_ = wonText->text();
    if (noteText) note_ = noteText->text();
    if (engine::GameObject* menu = world().find(names::gameManage_main)) {
        menu_ = menu->ref();
        if (auto w = menuWalletOn(*menu)) menuCoins_ = w->coinCount;
    }
}

namespace {
std::optional<MenuWallet> menuWallet(const engine::Engine& engine) {
    engine::GameObject* menu = engine.find(names::gameManage_main);
    return menu ? menuWalletOn(*menu) : std::nullopt;
}
}  // namespace

void CrateOpenerManager::update() {
    if (!coinText) return;
    const int have = coins();
    if (have != coinsShown_) coinText->setText(std::to_string(have));
    coinsShown_ = have;
}

int CrateOpenerManager::coins() {
    if (menu_ && menuCoins_) return *menuCoins_;
    return store().getInt(keys::coin);
}

bool CrateOpenerManager::pay(const Crate& crate, int price, const std::optional<CrateItem>& prize) {
    const CratePrize* p = prize ? cratePrize(prize->getId()) : nullptr;
    if (!p) {
        // Nothing to give (a crate whose odds do not add up): nothing is taken either.
        if (price > 0) engine::log::warning("CrateOpenerManager: " + crate.getCrateName() + " gave no prize; no coins taken");
        lastEffect_.clear();
        return true;
    }
    std::optional<MenuWallet> wallet = menuWallet(world());
    engine::ProgressStore& store = this->store();
    const CrateOpening o = openingFor(*p, price, coins(), wallet ? wallet->shownType : 0, wallet ? wallet->shownName : "", store);
    std::vector<engine::StoreWrite> writes;
    for (const auto& [key, value] : o.writes) writes.push_back({key, value});
    store.setInts(writes);
    lastEffect_ = o.effect;
    if (wallet) {
        if (wallet->coinCount) *wallet->coinCount = o.coins;
        if (wallet->coinText) wallet->coinText->setText(std::to_string(o.coins));
        if (wallet->refresh) wallet->refresh();  // the menu's rows show the step won
    }
    return true;
}

namespace {
void openNumber(CrateOpenerManager& opener, int number) {
    if (const Crate* crate = CrateManager::crateNumber(number)) opener.OpenCrate(*crate);
    else engine::log::error("CrateOpenerManager: no crate " + std::to_string(number) + " (no CrateManager was created)");
}
}  // namespace

void CrateOpenerManager::OpenCrate1() { openNumber(*this, 1); }
void CrateOpenerManager::OpenCrate2() { openNumber(*this, 2); }
void CrateOpenerManager::OpenCrate3() { openNumber(*this, 3); }

void CrateOpenerManager::showPicture(engine::ui::Image& image, const std::optional<CrateItem>& item) {
    auto it = item ? sprites.find(item->getId()) : sprites.end();
    // No picture: hidden, rather than the flat box an image without a sprite draws.
    image.setSprite(it == sprites.end() ? engine::Texture{} : it->second);
    image.gameObject().setActive(it != sprites.end());
}

void CrateOpenerManager::OpenCrate(const Crate& crate) {
    // Two openings at once would race for the same panels.
    if (opening_) return;
    const int price = CrateManager::price(CrateManager::numberOf(crate));
    if (const int have = coins(); have < price) {
        // No draw: the reel stays, the note says what is missing.
        if (noteText)
            noteText->setText("Not enough coins: the " + crate.getCrateName() + " costs " + std::to_string(price) +
                              ", you have " + std::to_string(have));
        engine::log::info("CrateOpenerManager: " + crate.getCrateName() + " costs " + std::to_string(price) + ", " +
                          std::to_string(have) + " coins");
        return;
    }
    if (noteText) noteText->setText(note_);
    std::optional<CrateItem> prize;
    for (size_t j = 0; j < images.size(); ++j) {
        std::optional<CrateItem> item = crate.getReward();
        if (engine::ui::Image* image = images[j].get()) showPicture(*image, item);
        if (static_cast<int>(j) == wonIndex) {
            if (engine::ui::Image* won = spriteOnWon.get()) showPicture(*won, item);
            wonItem = item ? item->getId() : std::string();
            if (wonText) wonText->setText(item ? wonCaption_ : std::string(kNothingWon));
            prize = item;
        }
    }
    pay(crate, price, prize);
    if (prizeText) {
        const CratePrize* p = prize ? cratePrize(prize->getId()) : nullptr;
        prizeText->setText(p ? std::string(p->name) + "\n" + lastEffect_ : std::string());
    }
    if (UIChoose) UIChoose->setActive(false);
    if (UIOpen) UIOpen->setActive(true);
    if (anim) anim->setBool(anim::open, true);
    opening_ = true;
    startRoutine(ShowCrateOpening(crate));
}

// The crate is not needed here, as the prize is already in wonItem. The prize panel appears after
// 2 + 1.5 = 3.5 seconds.
engine::Routine CrateOpenerManager::ShowCrateOpening(const Crate&) {
    co_await engine::seconds(2);
    if (anim) anim->setBool(anim::open, false);
    co_await engine::seconds(1.5f);
    if (UIWon) UIWon->setActive(true);
    if (UIOpen) UIOpen->setActive(false);
    // Cleared only after the panels have been switched, so a new opening cannot have its panels
    // changed by this one.
    opening_ = false;
    engine::log::info("You won: " + wonItem);
}

void CrateOpenerManager::takeIt() {
    if (UIChoose) UIChoose->setActive(true);
    if (UIWon) UIWon->setActive(false);
}
