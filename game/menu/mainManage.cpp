#include "game/menu/mainManage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"
#include "engine/core/Saturating.h"
#include "engine/core/SceneManager.h"
#include "engine/store/ProgressStore.h"
#include "game/ads/KavixAdsScript.h"
#include "game/ads/MenuWallet.h"
#include "game/horde/zombie.h"
#include "game/menu/unlockNews.h"
#include "game/menu/upgradeRows.h"
#include "game/state/DevMode.h"
#include "game/state/ProgressKeys.h"
#include "game/level/levelLoad.h"
#include "game/state/SceneNames.h"

namespace {
// The price tables hold one entry for each step below this level, so a level must be tested
// against it before it is used as an index.
constexpr int kTopLevel = 10;

// A damaged store may hold a negative level; it shows and prices as level 0.
int storedLevel(engine::ProgressStore& store, const std::string& key) {
    const int v = store.getInt(key);
    return v < 0 ? 0 : v;
}

// Switches the whole panel around a price, not just its text. AutoShopper and MenuReport take a
// price in a hidden panel as no price.
void showParent(engine::ui::Text* text, bool on) {
    if (text && text->gameObject().parent()) text->gameObject().parent()->setActive(on);
}
}  // namespace

void mainManage::installWallet() {
    // A coin reward from the ad controller lands in the menu's balance and counter.
    setMenuWalletLookup([](engine::GameObject& o) -> std::optional<MenuWallet> {
        auto* m = o.getComponent<mainManage>();
        if (!m) return std::nullopt;
        const auto type = static_cast<size_t>(m->zombieNum);
        return MenuWallet{&m->coinCount, m->coinText.get(), m->zombieNum,
                          type < m->zombieName.size() ? m->zombieName[type] : std::string(), [m] {
                              m->check();
                              m->checkSpeed();
                          }};
    });
}

void mainManage::describe(engine::Fields& f) {
    f.field("coinText", &mainManage::coinText);
    f.field("pieceTextAtk", &mainManage::pieceTextAtk);
    f.field("pieceTextLife", &mainManage::pieceTextLife);
    f.field("pieceTextSpeed", &mainManage::pieceTextSpeed);
    f.field("succesText", &mainManage::succesText);
    f.field("skillText", &mainManage::skillText);
    f.field("skillStr", &mainManage::skillStr);
    f.field("unlockText", &mainManage::unlockText);
    f.field("zombieXS", &mainManage::zombieXS, {0, 100});
    f.field("lifeSlider", &mainManage::lifeSlider);
    f.field("atkSlider", &mainManage::atkSlider);
    f.field("speedSlider", &mainManage::speedSlider);
    f.field("zombieObj", &mainManage::zombieObj);
    f.field("propertyUI", &mainManage::propertyUI);
    f.field("lockText", &mainManage::lockText);
    f.field("noMoneyUI", &mainManage::noMoneyUI);
    f.field("zombieUnlockLevel", &mainManage::zombieUnlockLevel, {0, 100000});
    f.field("createPoint", &mainManage::createPoint);
    f.field("target", &mainManage::target);
    f.field("levelText", &mainManage::levelText);
    f.field("stepTextLife", &mainManage::stepTextLife);
    f.field("stepTextAtk", &mainManage::stepTextAtk);
    f.field("stepTextSpeed", &mainManage::stepTextSpeed);
    f.field("effectTextLife", &mainManage::effectTextLife);
    f.field("effectTextAtk", &mainManage::effectTextAtk);
    f.field("effectTextSpeed", &mainManage::effectTextSpeed);
    f.field("unlockNewText", &mainManage::unlockNewText);
    f.field("zombieName", &mainManage::zombieName);
    f.field("freeCoinsButton", &mainManage::freeCoinsButton);
    f.field("noVideoUI", &mainManage::noVideoUI);
    f.handler("btnPrevious", &mainManage::btnPrevious);
    f.handler("btnNext", &mainManage::btnNext);
    f.handler("btnUpgradeSpeed", &mainManage::btnUpgradeSpeed);
    f.handler("btnUpgradeLife", &mainManage::btnUpgradeLife);
    f.handler("btnUpgradeAtk", &mainManage::btnUpgradeAtk);
    f.handler("OnFreeMoneyClick", &mainManage::OnFreeMoneyClick);
    f.field("loadingUI", &mainManage::loadingUI);
    f.handler("btnPlay", &mainManage::btnPlay);
}

// Prices by current level: the step from speed level 3 to 4 costs entry 3, which is 200. Life and
// attack entries are base prices that the type's factor still multiplies.
void mainManage::countCheck() {
    pieceCountSpeed = {50, 100, 150, 200, 250, 300, 350, 400, 450, 500};
    pieceCountLife = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    pieceCountAtk = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
}

void mainManage::start() {
    countCheck();
    engine::ProgressStore& store = this->store();
    level = store.getInt(keys::level);
    if (level == 0) {
        store.setInt(keys::level, 1);
        level = 1;
    }
    if (store.getInt(keys::zombie0) == 0) store.setInt(keys::zombie0, 1);
    if (levelText) levelText->setText("Level " + std::to_string(level));
    coinCount = store.getInt(keys::coin);
    showCoins();
    check();
    checkSpeed();
    announceUnlocks();
    kavixAds = findKavixAds(world());
    if (kavixAds) kavixAds->LoadRewardedAd();
}

void mainManage::showCoins() {
    if (coinText) coinText->setText(std::to_string(coinCount));
}

// Base price of the next step times the factor of the shown type, or 1 when the type has none: a
// factor of 1.5 at level 2 gives 1.5 * 30 = 45. Valid only while zombieLifeLevel is below
// kTopLevel.
float mainManage::lifePrice() const {
    const float xs = static_cast<size_t>(zombieNum) < zombieXS.size() ? zombieXS[static_cast<size_t>(zombieNum)] : 1.0f;
    return xs * static_cast<float>(pieceCountLife[static_cast<size_t>(zombieLifeLevel)]);
}

float mainManage::atkPrice() const {
    const float xs = static_cast<size_t>(zombieNum) < zombieXS.size() ? zombieXS[static_cast<size_t>(zombieNum)] : 1.0f;
    return xs * static_cast<float>(pieceCountAtk[static_cast<size_t>(zombieAtkLevel)]);
}

void mainManage::check() {
    const size_t N = static_cast<size_t>(zombieNum);
    if (zombieTemp) remove(*zombieTemp);
    zombieTemp.reset();
    if (N < zombieObj.size() && createPoint) {
        engine::GameObject* model = instantiate(zombieObj[N], createPoint->position(), createPoint->rotation());
        if (model) {
            zombieTemp = model->ref();
            if (auto* z = model->getComponent<zombie>()) z->target = target;
            engine::Template birth = gameObject().engine().resources().load(resources::birthFx);
            if (engine::GameObject* fx = birth ? instantiate(birth, model->position()) : nullptr)
                fx->setParent(model, true);
        }
    }
    if (skillText) skillText->setText(N < skillStr.size() ? skillStr[N] : std::string());
    zombieLifeLevel = storedLevel(store(), keys::zombieLifeLevel(zombieNum));
    zombieAtkLevel = storedLevel(store(), keys::zombieAtkLevel(zombieNum));

    if (lifeSlider) lifeSlider->setValue(static_cast<float>(zombieLifeLevel) * 0.1f);
    showParent(pieceTextLife.get(), zombieLifeLevel < kTopLevel);
    if (zombieLifeLevel < kTopLevel && pieceTextLife)
        pieceTextLife->setText(std::to_string(engine::saturatingFloor(lifePrice())));

    if (atkSlider) atkSlider->setValue(static_cast<float>(zombieAtkLevel) * 0.1f);
    showParent(pieceTextAtk.get(), zombieAtkLevel < kTopLevel);
    if (zombieAtkLevel < kTopLevel && pieceTextAtk)
        pieceTextAtk->setText(std::to_string(engine::saturatingFloor(atkPrice())));

    const int unlockAt = N < zombieUnlockLevel.size() ? zombieUnlockLevel[N] : 0;
    const bool locked = level < unlockAt;
    if (propertyUI) propertyUI->setActive(!locked);
    if (lockText) lockText->setActive(locked);
    if (locked && unlockText) unlockText->setText("Unlock at the third level " + std::to_string(unlockAt));
    showUpgradeRows();
}

// The shown type's base stats are its template's, read off the showcase model.
void mainManage::showUpgradeRows() {
    const zombie* z = zombieTemp ? zombieTemp->getComponent<zombie>() : nullptr;
    auto row = [&](engine::ui::Text* step, engine::ui::Text* effect, const char* caption, float base, int level) {
        if (step) step->setText(upgradeRows::stepText(level));
        if (effect) effect->setText(z ? upgradeRows::effectText(caption, base, level) : std::string());
    };
    row(stepTextLife.get(), effectTextLife.get(), "Life", z ? z->HP : 0, zombieLifeLevel);
    row(stepTextAtk.get(), effectTextAtk.get(), "Attack", z ? z->atkCount : 0, zombieAtkLevel);
}

// Told once: the level reached is stored as announced the moment the notice shows,
// so a restart does not tell it again. A store without the key has announced the
// first level, whose types every player starts with.
void mainManage::announceUnlocks() {
    engine::ProgressStore& store = this->store();
    const int announced = std::max(1, store.getInt(keys::unlockAnnounced));
    const std::vector<int> types = unlockNews::reached(zombieUnlockLevel, announced, level);
    if (level > announced) store.setInt(keys::unlockAnnounced, level);
    if (!unlockNewText) return;
    unlockNewText->setText(unlockNews::message(types, zombieName));
    unlockNewText->gameObject().setActive(!types.empty());
}

void mainManage::checkSpeed() {
    speedLevel = storedLevel(store(), std::string(keys::speedLevel));
    if (speedSlider) speedSlider->setValue(static_cast<float>(speedLevel) * 0.1f);
    showParent(pieceTextSpeed.get(), speedLevel < kTopLevel);
    if (speedLevel < kTopLevel && pieceTextSpeed)
        pieceTextSpeed->setText(std::to_string(pieceCountSpeed[static_cast<size_t>(speedLevel)]));
    if (stepTextSpeed) stepTextSpeed->setText(upgradeRows::stepText(speedLevel));
    if (effectTextSpeed) effectTextSpeed->setText(upgradeRows::speedEffectText(speedLevel));
}

void mainManage::btnPrevious() {
    --zombieNum;
    if (zombieNum < 0) zombieNum = static_cast<int>(zombieObj.size()) - 1;
    // With an empty roster the line above gives -1. The number must not stay negative, since it is
    // cast to size_t for indexing.
    if (zombieNum < 0) zombieNum = 0;
    check();
}

void mainManage::btnNext() {
    ++zombieNum;
    if (zombieNum > static_cast<int>(zombieObj.size()) - 1) zombieNum = 0;
    check();
}

void mainManage::confirmPurchase() {
    if (!succesText) return;
    succesText->setText("Upgrade Success\xEF\xBC\x81");  // ends in U+FF01, the fullwidth exclamation mark
    // Off and on again, so that a confirmation still up from the last purchase gets a fresh
    // activation.
    succesText->gameObject().setActive(false);
    succesText->gameObject().setActive(true);
}

// A maxed upgrade's button goes with its hidden price; a request that still
// comes (a script, a key) buys nothing past the top.
void mainManage::btnUpgradeSpeed() {
    if (speedLevel >= kTopLevel) return;
    const int price = pieceCountSpeed[static_cast<size_t>(speedLevel)];
    if (coinCount < price) {
        if (noMoneyUI) noMoneyUI->setActive(true);
        return;
    }
    coinCount = engine::saturatingSub(coinCount, price);
    ++speedLevel;
    // The coins and the step are saved together: a crash cannot keep one without the other.
    store().setInts({{keys::coin, coinCount}, {keys::speedLevel, speedLevel}});
    showCoins();
    confirmPurchase();
    checkSpeed();
}

void mainManage::btnUpgradeLife() { buyStep(&mainManage::lifePrice, zombieLifeLevel, keys::zombieLifeLevel(zombieNum)); }

void mainManage::btnUpgradeAtk() { buyStep(&mainManage::atkPrice, zombieAtkLevel, keys::zombieAtkLevel(zombieNum)); }

// A life or attack step of the shown type: the test takes the unrounded price, the
// charge its floor, as the shown price is. The price is only read below the top step.
void mainManage::buyStep(float (mainManage::*priceOf)() const, int& stepLevel, const std::string& key) {
    if (stepLevel >= kTopLevel) return;
    const float price = (this->*priceOf)();
    if (!(price <= static_cast<float>(coinCount))) {
        if (noMoneyUI) noMoneyUI->setActive(true);
        return;
    }
    coinCount = engine::saturatingSub(coinCount, engine::saturatingFloor(price));
    ++stepLevel;
    store().setInts({{keys::coin, coinCount}, {key, stepLevel}});
    showCoins();
    confirmPurchase();
    check();
}

bool mainManage::videoReady() const {
    return kavixAds && kavixAds->currentRewarded() && kavixAds->currentRewarded()->isLoaded();
}

void mainManage::OnFreeMoneyClick() {
    // A press that cannot show a video says so, rather than doing nothing.
    if (!videoReady() && noVideoUI) noVideoUI->setActive(true);
    requestRewardedVideo(kavixAds.get(), 20, "mainManage.OnFreeMoneyClick");
}

void mainManage::btnPlay() {
    requestRewardedVideo(kavixAds.get(), 0, "mainManage.btnPlay");
    loadBehindPanel(*this, loadingUI.get(), scenes::game, loadingCaption(level));
}

void mainManage::update() {
    if (freeCoinsButton) freeCoinsButton->setDimmed(!videoReady());
    if (!devMode(gameObject().engine())) return;
    if (keyDown(engine::Key::Delete)) {
        store().deleteAll();
        return;
    }
    if (keyDown(engine::Key::Insert)) {
        coinCount = engine::saturatingAdd(coinCount, 1000);
        store().setInt(keys::coin, coinCount);
        showCoins();
    }
}
