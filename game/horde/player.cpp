#include "game/horde/player.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/store/ProgressStore.h"
#include "game/horde/upgradeSteps.h"
#include "game/horde/zombie.h"
#include "game/level/LevelStats.h"
#include "game/level/gameManage.h"
#include "game/state/ProgressKeys.h"
#include "game/state/SceneNames.h"

void player::describe(engine::Fields& f) {
    f.field("zombieCount", &player::zombieCount, {0, 500});
    f.field("zombieColor", &player::zombieColor);
    f.field("targetPoints", &player::targetPoints);
    f.field("jiantou", &player::jiantou);
    f.field("moveStick", &player::moveStick);
}

void player::begin() {
    level = store().getInt(keys::level);
    if (level > static_cast<int>(zombieObj.size())) level = static_cast<int>(zombieObj.size());
    if (level < 1) {
        // A damaged store must not leave the horde without a template to draw from.
        engine::log::warning("player: stored level " + std::to_string(level) + " is below 1; using 1");
        level = zombieObj.empty() ? 0 : 1;
    }
    for (int i = 0; i < zombieCount; ++i) createZombie();
    scaleCheck();
    notePeak();
    speedLevel.assign(upgradeSteps::kSpeed.begin(), upgradeSteps::kSpeed.end());
    int stored = store().getInt(keys::speedLevel);
    int index = upgradeSteps::clampedStep(stored);
    if (index != stored)
        engine::log::warning("player: stored speedLevel " + std::to_string(stored) + " is outside 0-10; using " +
                             std::to_string(index));
    if (moveStick) moveStick->setMoveSpeed(speedLevel[static_cast<size_t>(index)]);
}

void player::createZombie() {
    if (zombieObj.empty() || level < 1) return;
    const int k = engine::random::range(0, level);
    engine::GameObject* o = instantiate(zombieObj[static_cast<size_t>(k)], gameObject().position());
    if (!o) return;
    zombie* z = o->getComponent<zombie>();
    if (!z) return;
    z->target = gameObject().ref();
    if (z->body) z->body->setMainTexture(zombieColor);
    z->isPlayer = true;
    z->zombieObj = zombieObj;
    z->level = level;
    ++zombieCountTemp;
}

void player::scaleCheck() {
    if (!targetPoints) return;
    // Integer division makes the scale grow in steps: 9 zombies give 1, 10 give 2 and 25 give 3.
    const float s = static_cast<float>(zombieCountTemp / 10 + 1);
    targetPoints->setLocalScale({s, s, s});
}

void player::addZombie() {
    createZombie();
    scaleCheck();
    notePeak();
}

void player::zombieAdd() {
    ++zombieCountTemp;
    scaleCheck();
    notePeak();
}

void player::notePeak() {
    int& peak = gameObject().engine().service<LevelStats>().playerPeak;
    if (zombieCountTemp > peak) peak = zombieCountTemp;
}

void player::zombieDown() {
    --zombieCountTemp;
    scaleCheck();
    if (zombieCountTemp > 0) return;
    if (jiantou) jiantou->setActive(false);
    if (engine::GameObject* gm = findFirstWithTag(tags::gameManage))
        if (auto* manager = gm->getComponent<gameManage>()) manager->gameLose();
}
