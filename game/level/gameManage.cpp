#include "game/level/gameManage.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Saturating.h"
#include "engine/store/ProgressStore.h"
#include "engine/core/SceneManager.h"
#include "game/ads/KavixAdsScript.h"
#include "game/horde/player.h"
#include "game/horde/zombie.h"
#include "game/level/btnLock.h"
#include "game/level/cityLoad.h"
#include "game/level/cityNames.h"
#include "game/level/levelLoad.h"
#include "game/state/DevMode.h"
#include "game/level/LevelStats.h"
#include "game/level/lossHint.h"
#include "game/rivals/enemy.h"
#include "game/state/ProgressKeys.h"
#include "game/state/SceneNames.h"

namespace {
const char* const kNameSuffix = "<color=#81C194FF><size=10>'s Zombie</size></color>";
// At the banner's own size: one line, the name and its suffix alike readable.
const char* const kBannerSuffix = "<color=#81C194FF>'s Zombies Destroyed</color>";

// Levels past the end of a table use its last entry: with 8 entries, level 9 gives index 7. The
// length is cast before the subtraction, so an empty table gives -1 and the caller must test for
// it.
int capIndex(int level, size_t length) {
    const int last = static_cast<int>(length) - 1;
    return level < last ? level : last;
}
}  // namespace

void gameManage::describe(engine::Fields& f) {
    f.field("zombieColor", &gameManage::zombieColor);
    f.field("hordeColor", &gameManage::hordeColor);
    f.field("zombieCountLevel", &gameManage::zombieCountLevel, {2, 500});
    f.field("levelText", &gameManage::levelText);
    f.field("zombieObj", &gameManage::zombieObj);
    f.field("playerScript", &gameManage::playerScript);
    f.field("gameWinUI", &gameManage::gameWinUI);
    f.field("gameLoseUI", &gameManage::gameLoseUI);
    f.field("showText", &gameManage::showText);
    f.field("coinText", &gameManage::coinText);
    f.field("rewardText", &gameManage::rewardText);
    f.field("nameInUI", &gameManage::nameInUI);
    f.field("zombieCountGrowth", &gameManage::zombieCountGrowth, {0, 100});
    f.field("enemyCountEvery", &gameManage::enemyCountEvery, {0, 100});
    f.field("enemyCountMax", &gameManage::enemyCountMax, {0, 64});
    f.field("btnRecoverCD", &gameManage::btnRecoverCD, {0.01, 3600});
    f.field("btnAddZombieCD", &gameManage::btnAddZombieCD, {0.01, 3600});
    f.field("controlTis", &gameManage::controlTis);
    f.field("playTis", &gameManage::playTis);
    f.field("statsText", &gameManage::statsText);
    f.field("hintText", &gameManage::hintText);
    f.field("city", &gameManage::city);
    f.field("loadingUI", &gameManage::loadingUI);
    f.handler("btnPause", &gameManage::btnPause);
    f.handler("btnResume", &gameManage::btnResume);
    f.handler("btnRestart", &gameManage::btnRestart);
    f.handler("btnMain", &gameManage::btnMain);
    f.handler("btnNext", &gameManage::btnNext);
    f.handler("btnRecover", &gameManage::btnRecover);
    f.handler("btnAddZombie", &gameManage::btnAddZombie);
}

void gameManage::countCheck() {
    rewardLevel.assign(31, 0);
    for (int i = 1; i <= 30; ++i) rewardLevel[static_cast<size_t>(i)] = 30 + 20 * i;
    enemyName = {"Malcolm", "Linda",  "Lily",   "Joan",   "Betty", "Whitney", "Charles", "Vincent", "James",
                 "Gary",    "Mark",   "William", "Henry", "Martin", "Bill",   "Joseph",  "Gigi",    "Rachel",
                 "Reese",   "Jennie", "Michelle", "Carmen", "Jeff",  "Eric",   "Jackie"};
    sceneName.assign(kCityNames.begin(), kCityNames.end());
    enemyCountLevel = {1, 1, 2, 3, 4, 5, 6, 7};
}

void gameManage::start() {
    setTimeScale(1);
    // A new level counts afresh.
    LevelStats& stats = gameObject().engine().service<LevelStats>();
    stats = LevelStats(gameObject().engine());
    stats.startTime = time().frameTime;
    countCheck();
    engine::ProgressStore& store = this->store();

    level = store.getInt(keys::level);
    if (level == 0) {
        store.setInt(keys::level, 1);
        level = 1;
    } else if (level < 0) {
        // A damaged store: play the first level rather than index before the tables.
        engine::log::warning("gameManage: stored level " + std::to_string(level) + " is below 1; playing level 1");
        level = 1;
    }
    if (level == 1) {
        if (controlTis) controlTis->setActive(true);
        if (playTis) playTis->setActive(true);
    }

    // The caption names the city the level was built in.
    int c = level;
    if (city) c = city->cityIndex;
    else if (level >= static_cast<int>(sceneName.size())) c = engine::random::range(0, static_cast<int>(sceneName.size()));
    if (levelText) levelText->setText("Level  " + std::to_string(level) + " - " + sceneName[static_cast<size_t>(c)]);

    coinCount = store.getInt(keys::coin);
    if (coinCount < 0) {
        // Only a damaged store holds a debt; paying it off with kills would be a surprise.
        engine::log::warning("gameManage: stored coin " + std::to_string(coinCount) + " is below 0; using 0");
        coinCount = 0;
    }
    if (coinText) coinText->setText(std::to_string(coinCount));

    std::vector<engine::GameObject*> walkPoints = findWithTag(tags::enemyWalkPoint);

    levelTempZombieCount = capIndex(level, zombieCountLevel.size());
    levelTempEnemyCount = capIndex(level, enemyCountLevel.size());
    const int R = rivalCount();
    const int B = baseSize();

    engine::Template leaderTemplate = gameObject().engine().resources().load(resources::enemyTarget);
    std::vector<engine::GameObject*> free;
    for (int i = 0; i < R; ++i) {
        findWithTag(tags::enemyWalkPoint, free);
        // Fewer walk points than rivals: share them rather than fail.
        const std::vector<engine::GameObject*>& pool = free.empty() ? walkPoints : free;
        if (pool.empty() || !leaderTemplate) break;
        engine::GameObject* point = pool[static_cast<size_t>(engine::random::range(0, static_cast<int>(pool.size())))];
        engine::GameObject* leader = instantiate(leaderTemplate, point->position(), engine::Quat::identity());
        enemy* e = leader ? leader->getComponent<enemy>() : nullptr;
        if (e) {
            e->zombieObj = zombieObj;
            e->zombieCount = engine::random::range(B - 2, B + 2);
            if (!zombieColor.empty()) {
                const size_t pick = i < static_cast<int>(zombieColor.size())
                                     ? static_cast<size_t>(i)
                                     : static_cast<size_t>(engine::random::range(0, static_cast<int>(zombieColor.size())));
                e->zombieColor = zombieColor[pick];
                if (pick < hordeColor.size()) e->hordeColor = hordeColor[pick];
            }
            e->level = level;
            const int F = static_cast<int>(enemyName.size()) / R;
            const int index = engine::random::range(i * F, i * F + F);
            e->nameText = enemyName[static_cast<size_t>(index)] + kNameSuffix;
            if (nameInUI) {
                engine::GameObject* row = instantiate(*nameInUI, nameInUI->position(), engine::Quat::identity());
                if (row) {
                    if (auto* t = row->getComponent<engine::ui::Text>()) t->setText(e->nameText);
                    if (engine::GameObject* strip = row->findChild("Swatch"))
                        if (auto* img = strip->getComponent<engine::ui::Image>(); img && e->hordeColor.a > 0)
                            img->setColor(e->hordeColor);
                    row->setActive(true);
                    row->setParent(nameInUI->parent(), true);
                    row->setLocalScale({1, 1, 1});
                    e->nameInUI = row->ref();
                }
            }
        }
        point->setActive(false);
    }
    for (engine::GameObject* p : walkPoints) p->setActive(true);

    if (playerScript) {
        playerScript->zombieObj = zombieObj;
        playerScript->begin();
    }
    enemyCountTemp = R;
    kavixAds = findKavixAds(world());
}

int gameManage::baseSize() const {
    if (zombieCountLevel.empty()) return 0;
    const int last = static_cast<int>(zombieCountLevel.size()) - 1;
    const int past = level > last ? level - last : 0;
    return engine::saturatingAdd(zombieCountLevel[static_cast<size_t>(levelTempZombieCount)],
                                 static_cast<int>(std::min<long long>(1000000, 1LL * past * zombieCountGrowth)));
}

int gameManage::rivalCount() const {
    const int table = enemyCountLevel[static_cast<size_t>(levelTempEnemyCount)];
    const int last = static_cast<int>(zombieCountLevel.size()) - 1;
    if (enemyCountEvery <= 0 || level <= last) return table;
    // Each rival wears its own colour: a count past the colours would repeat one.
    const int cap = std::max(table, std::min(enemyCountMax, static_cast<int>(zombieColor.size())));
    return std::min(cap, table + (level - last) / enemyCountEvery);
}

void gameManage::update() {
    if (keyDown(engine::Key::Delete) && devMode(gameObject().engine())) store().deleteAll();
}

// ---- in-level buttons

void gameManage::btnPause() { setTimeScale(0); }

void gameManage::btnResume() {
    requestInterstitial(kavixAds.get(), "gameManage.btnResume");
    setTimeScale(1);
}

void gameManage::btnRestart() {
    requestRewardedVideo(kavixAds.get(), 0, "gameManage.btnRestart");
    loadBehindPanel(*this, loadingUI.get(), scenes::game, loadingCaption(store().getInt(keys::level)));
}

void gameManage::btnMain() {
    setTimeScale(1);
    requestRewardedVideo(kavixAds.get(), 0, "gameManage.btnMain");
    world().scenes().loadScene(scenes::main);
}

void gameManage::btnNext() {
    setTimeScale(1);
    requestRewardedVideo(kavixAds.get(), 0, "gameManage.btnNext");
    loadBehindPanel(*this, loadingUI.get(), scenes::game, loadingCaption(store().getInt(keys::level)));
}

void gameManage::btnRecover(btnLock* btnL) {
    if (!btnRecoverDO) return;
    btnRecoverDO = false;
    if (btnL) {
        btnL->begin();
        btnL->btnName = "btnRecover";
        btnL->CD = btnRecoverCD;
    }
    for (engine::GameObject* o : findWithTag(tags::zombie))
        if (auto* z = o->getComponent<zombie>(); z && z->isPlayer) z->recover();
    ++gameObject().engine().service<LevelStats>().skillUses;
}

void gameManage::btnAddZombie(btnLock* btnL) {
    if (!btnAddZombieDO) return;
    btnAddZombieDO = false;
    if (btnL) {
        btnL->begin();
        btnL->btnName = "btnAddZombie";
        btnL->CD = btnAddZombieCD;
    }
    if (playerScript) playerScript->addZombie();
    ++gameObject().engine().service<LevelStats>().skillUses;
}

std::string gameManage::bannerText(const std::string& enemyName) {
    // A rival's name comes with its label's "'s Zombie"; the banner's suffix says it
    // again ("'s Zombies Destroyed"), so the label's is dropped rather than doubled.
    const std::string_view suffix = kNameSuffix;
    std::string name = enemyName;
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    return name + kBannerSuffix;
}

void gameManage::enemyDie(const std::string& name) {
    --enemyCountTemp;
    if (showText) {
        showText->gameObject().setActive(false);
        showText->gameObject().setActive(true);
        showText->setText(bannerText(name));
    }
    startRoutine(waitShowText());
    if (enemyCountTemp > 0 || ended_) return;
    ended_ = true;
    gameObject().engine().service<LevelStats>().declare("won", time().frameTime);
    startRoutine(waitGameWin());
    const int r = rewardLevel[static_cast<size_t>(capIndex(level, rewardLevel.size()))];
    if (rewardText) rewardText->setText("+" + std::to_string(r));
    showWinStats(r);
    level = engine::saturatingAdd(level, 1);
    // One transaction: a reward saved without its level would be paid again on the replay.
    store().setInts({{keys::coin, engine::saturatingAdd(coinCount, r)}, {keys::level, level}});
}

void gameManage::gameLose() {
    if (ended_) return;
    ended_ = true;
    gameObject().engine().service<LevelStats>().declare("lost", time().frameTime);
    startRoutine(waitGameLose());
    showLossHint();
    store().setInts({{keys::coin, coinCount}});
}

// The best time of the level just won is kept under its own key, only ever shorter.
// Taken once: a further report of a fallen rival must not time the next level.
void gameManage::showWinStats(int reward) {
    if (winShown) return;
    engine::ProgressStore& store = this->store();
    const std::string key = keys::bestTime(level);
    winFigures = winStats::figures(gameObject().engine().service<LevelStats>(), time().frameTime, reward,
                                   store.getInt(key));
    winShown = true;
    if (winFigures.newBest) store.setInt(key, winFigures.bestMs);
    if (statsText) statsText->setText(winStats::text(winFigures));
}

void gameManage::showLossHint() {
    const LevelStats& st = gameObject().engine().service<LevelStats>();
    LossFacts facts{st.playerPeak, 0, st.playerBites, st.skillUses};
    for (const auto& o : gameObject().engine().objects())
        if (auto* e = o->getComponent<enemy>(); e && !o->removalPending() && e->zombieCountTemp > facts.rivalLargest)
            facts.rivalLargest = e->zombieCountTemp;
    lossHintShown = lossHint::choose(facts);
    if (hintText) hintText->setText(lossHintShown);
}

void gameManage::coinAdd() {
    coinCount = engine::saturatingAdd(coinCount, 1);
    if (coinText) coinText->setText(std::to_string(coinCount));
}

engine::Routine gameManage::waitShowText() {
    co_await engine::seconds(1.7f);
    if (showText) showText->gameObject().setActive(false);
}

// The reward and the next level are stored well before this delay ends, so btnNext() can load at
// once when the panel appears.
engine::Routine gameManage::waitGameWin() {
    co_await engine::seconds(2);
    if (gameWinUI) gameWinUI->setActive(true);
}

engine::Routine gameManage::waitGameLose() {
    co_await engine::seconds(2);
    if (gameLoseUI) gameLoseUI->setActive(true);
}
