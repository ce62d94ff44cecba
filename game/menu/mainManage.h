#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"

class KavixAdsScript;

// The main menu: the coin balance, the zombie roster on a live model with each
// type's skill, unlock level and upgrade levels, the upgrade purchases, free
// coins, Play, and the developer keys.
class mainManage : public engine::Component {
public:
    // The designer's fields are all read live: each time the roster turns, a purchase
    // is made or the texts are refreshed; none is copied at start.
    engine::Ref<engine::ui::Text> coinText;
    engine::Ref<engine::ui::Text> pieceTextAtk;
    engine::Ref<engine::ui::Text> pieceTextLife;
    engine::Ref<engine::ui::Text> pieceTextSpeed;
    engine::Ref<engine::ui::Text> succesText;
    engine::Ref<engine::ui::Text> skillText;
    std::vector<std::string> skillStr;
    engine::Ref<engine::ui::Text> unlockText;
    std::vector<int> pieceCountSpeed;
    std::vector<int> pieceCountLife;
    std::vector<int> pieceCountAtk;
    std::vector<float> zombieXS;  // price factor by zombie type, on the life and attack steps' prices
    engine::Ref<engine::ui::Slider> lifeSlider;
    engine::Ref<engine::ui::Slider> atkSlider;
    engine::Ref<engine::ui::Slider> speedSlider;
    std::vector<engine::Template> zombieObj;
    engine::Ref<engine::GameObject> propertyUI;
    engine::Ref<engine::GameObject> lockText;
    engine::Ref<engine::GameObject> noMoneyUI;
    // The player's progress in words: the stored level, each upgrade's step and
    // what its next step does, and a notice of the types the last wins unlocked.
    engine::Ref<engine::ui::Text> levelText;
    engine::Ref<engine::ui::Text> stepTextLife;
    engine::Ref<engine::ui::Text> stepTextAtk;
    engine::Ref<engine::ui::Text> stepTextSpeed;
    engine::Ref<engine::ui::Text> effectTextLife;
    engine::Ref<engine::ui::Text> effectTextAtk;
    engine::Ref<engine::ui::Text> effectTextSpeed;
    engine::Ref<engine::ui::Text> unlockNewText;
    std::vector<std::string> zombieName;
private:
    int zombieNum = 0;
public:
    int coinCount = 0;
    std::vector<int> zombieUnlockLevel;  // the stored level each type unlocks at, by type
    engine::Ref<engine::GameObject> createPoint;
    engine::Ref<engine::GameObject> target;
    // The free-coins button, dimmed while no video is ready, and the notice a press then shows.
    engine::Ref<engine::ui::Button> freeCoinsButton;
    engine::Ref<engine::GameObject> noVideoUI;
    engine::Ref<engine::GameObject> loadingUI;  // optional: shown while the level loads
private:
    int level = 0;
    engine::Ref<engine::GameObject> zombieTemp;
    int zombieLifeLevel = 0;
    int zombieAtkLevel = 0;
    int speedLevel = 0;
    engine::Ref<KavixAdsScript> kavixAds;

public:
    static void describe(engine::Fields& f);
    // Lets the ad controller pay coin rewards into the menu; once, at registration.
    static void installWallet();
    void start() override;
    void update() override;

    void countCheck();
    void check();
    void checkSpeed();
    void btnPrevious();
    void btnNext();

    void btnUpgradeSpeed();
    void btnUpgradeLife();
    void btnUpgradeAtk();
    void OnFreeMoneyClick();
    void btnPlay();

    // What the menu shows, for the run report and tests.
    int shownZombieNum() const { return zombieNum; }
    int shownLifeLevel() const { return zombieLifeLevel; }
    int shownAtkLevel() const { return zombieAtkLevel; }
    int shownSpeedLevel() const { return speedLevel; }
    engine::GameObject* showcase() const { return zombieTemp.get(); }

private:
    float lifePrice() const;
    float atkPrice() const;
    void buyStep(float (mainManage::*priceOf)() const, int& stepLevel, const std::string& key);
    void confirmPurchase();
    bool videoReady() const;
    void showCoins();
    void showUpgradeRows();
    void announceUnlocks();
};
