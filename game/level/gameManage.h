#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"
#include "game/level/winStats.h"

class player;
class btnLock;
class cityLoad;
class KavixAdsScript;

// Runs a level: fills the level tables, reads the stored level and coins,
// spawns the rival hordes, has the player's leader build its horde, and ends
// the level when every rival horde is gone (won) or the player's is (lost).
class gameManage : public engine::Component {
public:
    // Designer-set. The tables and templates are read once, at start; the texts and
    // panels whenever there is something to show; the cool-downs at each press.
    std::vector<engine::Texture> zombieColor;
    std::vector<engine::Color> hordeColor;  // on screen, one per zombieColor entry: its band
    std::vector<int> zombieCountLevel;  // a rival horde's base size (count) by level
    engine::Ref<engine::ui::Text> levelText;
    std::vector<engine::Template> zombieObj;
    engine::Ref<player> playerScript;
    engine::Ref<engine::GameObject> gameWinUI;
    engine::Ref<engine::GameObject> gameLoseUI;
    engine::Ref<engine::ui::Text> showText;
    engine::Ref<engine::ui::Text> coinText;
    engine::Ref<engine::ui::Text> rewardText;
    engine::Ref<engine::GameObject> nameInUI;
    // Past the last entry of zombieCountLevel the campaign keeps climbing: the base size
    // grows by zombieCountGrowth a level, and one more rival comes every enemyCountEvery
    // levels (0: never), up to enemyCountMax and no more than there are colours.
    int zombieCountGrowth = 0;
    int enemyCountEvery = 0;
    int enemyCountMax = 0;
    // Seconds; handed to the pressed button's btnLock, in place of its own CD.
    float btnRecoverCD = 0;
    float btnAddZombieCD = 0;
    engine::Ref<engine::GameObject> controlTis;
    engine::Ref<engine::GameObject> playTis;
    engine::Ref<engine::ui::Text> statsText;  // the win panel's figures
    engine::Ref<engine::ui::Text> hintText;   // the loss panel's hint
    engine::Ref<cityLoad> city;               // the level's city, when the scene builds one
    engine::Ref<engine::GameObject> loadingUI;  // optional: shown while the next level loads

    // Level tables, filled at every level start.
    std::vector<int> rewardLevel;
    std::vector<std::string> enemyName;
    std::vector<std::string> sceneName;
    std::vector<int> enemyCountLevel;

    // Working state.
    int level = 0;
    int levelTempZombieCount = 0;
    int levelTempEnemyCount = 0;
    int enemyCountTemp = 0;
    int coinCount = 0;
    bool btnRecoverDO = true;
    bool btnAddZombieDO = true;
    engine::Ref<KavixAdsScript> kavixAds;  // the ad controller, kept across scenes
    // What the end panels show, once the level has ended.
    bool winShown = false;
    WinFigures winFigures;
    std::string lossHintShown;

    static void describe(engine::Fields& f);
    void start() override;
    void update() override;

    void enemyDie(const std::string& enemyName);
    // What the banner shows when the rival of that name is destroyed.
    static std::string bannerText(const std::string& enemyName);
    void gameLose();
    void coinAdd();

    // In-level buttons.
    void btnPause();
    void btnResume();
    void btnRestart();
    void btnMain();
    void btnNext();
    void btnRecover(btnLock* btnL);
    void btnAddZombie(btnLock* btnL);

private:
    // Won or lost: the store holds that outcome, and nothing later in the level
    // (a horde brought back, a last rival falling) may pay or take it back.
    bool ended_ = false;

    void countCheck();
    // The level's rival count R and base size B, the tables' rule past their ends.
    int rivalCount() const;
    int baseSize() const;
    void showWinStats(int reward);
    void showLossHint();
    engine::Routine waitShowText();
    engine::Routine waitGameWin();
    engine::Routine waitGameLose();
};
