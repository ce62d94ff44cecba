#include "game/rivals/enemy.h"

#include <algorithm>

#include "engine/core/NearestIndex.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/nav/NavComponents.h"
#include "engine/render/RenderComponents.h"
#include "game/horde/player.h"
#include "game/horde/zombie.h"
#include "game/level/gameManage.h"
#include "game/presentation/name.h"
#include "game/rivals/RivalLeaders.h"
#include "game/state/SceneNames.h"

void enemy::describe(engine::Fields& f) {
    f.field("speed", &enemy::speed, {0, 100});
    f.field("turnCD", &enemy::turnCD, {0.05, 3600});
    f.field("checkCD", &enemy::checkCD, {0.05, 3600});
    f.field("checkDist", &enemy::checkDist, {0, 10000});
    f.field("checkPlayerDist", &enemy::checkPlayerDist, {0, 10000});
    f.field("graceTime", &enemy::graceTime, {0, 3600});
    f.field("huntRatio", &enemy::huntRatio, {0, 100});
    f.field("lastSeeks", &enemy::lastSeeks);
    f.field("spareLast", &enemy::spareLast);
    f.field("seekBelow", &enemy::seekBelow, {0, 1000});
}

// Spreads the rivals' decisions over time: a mean of 4 gives between 2 and 6 seconds.
float enemy::drawInterval(float mean) const { return mean + engine::random::range(-mean / 2, mean / 2); }

void enemy::awake() { gameObject().engine().service<RivalLeaders>().add(*this); }

void enemy::onDestroy() {
    // The list may already be gone when a leader is destroyed, hence the null check.
    if (auto* leaders = gameObject().engine().findService<RivalLeaders>()) leaders->remove(*this);
}

void enemy::start() {
    if (level > static_cast<int>(zombieObj.size())) level = static_cast<int>(zombieObj.size());
    if (level == 1) zombieCount = 2;
    for (int i = 0; i < zombieCount; ++i) {
        const int r = engine::random::range(0, level);
        if (r < 0 || r >= static_cast<int>(zombieObj.size())) break;
        engine::GameObject* o = instantiate(zombieObj[static_cast<size_t>(r)], gameObject().position());
        zombie* z = o ? o->getComponent<zombie>() : nullptr;
        if (!z) continue;
        z->target = gameObject().ref();
        if (z->body) z->body->setMainTexture(zombieColor);
        z->zombieObj = zombieObj;
        z->level = level;
    }
    stay_ = gameObject().getComponent<engine::StayOnNavMesh>();
    startClock_ = clock();
    startRoutine(waitBegin());
    timeTemp_turn = clock() + drawInterval(turnCD);
    zombieCountTemp = zombieCount;
    scaleCheck();
    engine::Template label = gameObject().engine().resources().load(resources::name);
    if (engine::GameObject* o = label ? instantiate(label, gameObject().position()) : nullptr) {
        if (auto* n = o->getComponent<name>()) {
            n->nameText = nameText;
            n->parentObj = gameObject().ref();
            n->color = hordeColor;
        }
        nameObj = o->ref();
    }
}

engine::Routine enemy::waitBegin() {
    co_await engine::seconds(1);
    beginDO = true;
    rivalsAtStart_ = static_cast<int>(gameObject().engine().service<RivalLeaders>().all().size());
    enemyWalkPoint.clear();
    for (engine::GameObject* p : findWithTag(tags::enemyWalkPoint)) enemyWalkPoint.push_back(p->ref());
}

// The target is fixed for the given seconds: while fireDO is up, the turn, stall and prey checks
// are all skipped.
void enemy::chase(engine::GameObject& object, int seconds) {
    target = object.ref();
    fireDO = true;
    startRoutine(waitFireOver(seconds));
}

void enemy::fixedUpdate() {
    if (!beginDO) return;
    const float now = clock();
    if (now > timeTemp_turn && !fireDO) {
        if (!enemyWalkPoint.empty()) {
            const int r = engine::random::range(0, static_cast<int>(enemyWalkPoint.size()));
            if (enemyWalkPoint[static_cast<size_t>(r)]) target = enemyWalkPoint[static_cast<size_t>(r)];
        }
        timeTemp_turn = now + drawInterval(turnCD);
    }
    if (!fireDO && stay_ && stay_->takeStall()) {
        // Walking straight at a walk point can end against a building; rather than push
        // on, take a walk point the leader can walk straight to.
        pickOpenWalkPoint();
        timeTemp_turn = now + drawInterval(turnCD);
        gameObject().engine().service<engine::NavSystem>().noteStalledLeader();
    }
    if (now > timeTemp_check && !fireDO) {
        findWithTag(tags::Player, found_);
        for (engine::GameObject* candidate : found_) {
            if (candidate->name() != names::playerTarget) continue;
            const player* p = candidate->getComponent<player>();
            // The last rival comes for the player from anywhere: when strong enough, and
            // whatever the sizes once the player has beaten the others (hiding would only
            // leave a level that cannot end). A level's only rival first grows.
            const bool strong = mayHunt(p ? p->zombieCountTemp : 0);
            // Only the player's horde destroys a rival (spareLast), so a rival gone means a
            // player who plays: then the last rival and the remnants come for it.
            const bool playerWon = rivalsStanding() < rivalsAtStart_ && mayHunt(0);
            const bool seek = (playerWon && zombieCountTemp <= seekBelow) || (lastSeeks && lastLeft() && (strong || playerWon));
            const bool hunt = seek || strong;
            // A search that finds nothing keeps its last find, which may be the player's
            // leader: that one is taken only when it is fair game.
            if (hunt && (seek || engine::distance(candidate->position(), gameObject().position()) < checkPlayerDist)) {
                chase(*candidate, 7);
            } else if (engine::GameObject* person = FindClosester(tags::people)) {
                if (hunt || person != candidate) chase(*person, 6);
            } else if (engine::GameObject* leader = FindClosester(tags::Player)) {
                if (hunt || leader != candidate) chase(*leader, 7);
            }
            break;
        }
        timeTemp_check = now + drawInterval(checkCD);
    }
    if (target) {
        const float dt = deltaTime();
        engine::GameObject& self = gameObject();
        const engine::Vec3 before = self.position();
        self.setPosition(before + self.forward() * (speed * dt));
        travelled_ += engine::distance(before, self.position());
        const engine::Vec3 aim = fireDO ? aimAt(target->position()) : target->position();
        engine::Quat look = engine::Quat::lookRotation(aim - self.position(), engine::Vec3::up());
        self.setRotation(engine::slerp(self.rotation(), look, 3 * dt));
    }
}

bool enemy::mayHunt(int playerCount) const {
    if (clock() - startClock_ < graceTime) return false;
    return static_cast<float>(zombieCountTemp) >= huntRatio * static_cast<float>(playerCount);
}

bool enemy::lastLeft() const { return rivalsStanding() == 1 && !defeated(); }

int enemy::rivalsStanding() const {
    int n = 0;
    for (const enemy* e : gameObject().engine().service<RivalLeaders>().all())
        if (!e->defeated() && !e->gameObject().removalPending()) ++n;
    return n;
}

engine::Vec3 enemy::aimAt(engine::Vec3 goal) {
    const engine::nav::NavWorld& nav = gameObject().engine().service<engine::NavSystem>().world();
    const engine::Vec3 here = gameObject().position();
    const float now = clock();
    if (now >= pathAt_) {
        pathAt_ = now + 0.5f;
        path_.clear();
        // On foot: a leader cannot hop the barriers its zombies cross.
        if (nav.isBuilt() && !nav.clearLine(here, goal)) nav.findPath(here, goal, path_, 32, false);
    }
    for (size_t i = 1; i < path_.size(); ++i)
        if (engine::distanceSquared(path_[i], here) > 1.0f) return path_[i];
    return goal;
}

void enemy::pickOpenWalkPoint() {
    if (enemyWalkPoint.empty()) return;
    const engine::nav::NavWorld& nav = gameObject().engine().service<engine::NavSystem>().world();
    const engine::Vec3 here = gameObject().position();
    // Distinct points from a random start: an open one among the first few tried is
    // found, not missed by drawing the blocked one again and again.
    const size_t n = enemyWalkPoint.size();
    const size_t first = static_cast<size_t>(engine::random::range(0, static_cast<int>(n)));
    for (size_t attempt = 0; attempt < std::min<size_t>(n, 8); ++attempt) {
        engine::GameObject* p = enemyWalkPoint[(first + attempt) % n].get();
        if (!p || p == target.get()) continue;
        target = p->ref();
        if (nav.clearLine(here, p->position())) return;
    }
}

engine::GameObject* enemy::FindClosester(std::string_view str) {
    engine::NearestQuery q;
    q.point = gameObject().position();
    q.maxDistanceSquared = checkDist;  // the designer value is a squared distance
    q.exclude = &gameObject();
    if (engine::GameObject* found = engine::findNearest(gameObject().engine(), str, q)) closest = found->ref();
    return closest.get();  // never cleared: with nothing in range, the last one found
}

engine::Routine enemy::waitFireOver(int timeCount) {
    co_await engine::seconds(static_cast<float>(timeCount));
    fireDO = false;
    timeTemp_check = clock() + drawInterval(checkCD);
}

void enemy::scaleCheck() {
    // Integer division makes the size grow in steps: 9 zombies give 1, 10 give 2 and 25 give 3.
    const float s = static_cast<float>(zombieCountTemp / 10 + 1);
    gameObject().setLocalScale({s, s, s});
}

void enemy::zombieAdd() {
    ++zombieCountTemp;
    scaleCheck();
}

void enemy::zombieDown() {
    --zombieCountTemp;
    scaleCheck();
    if (zombieCountTemp > 0) return;
    // A horde is destroyed once: a recruit that brings it back and falls again
    // must not count a second rival as beaten.
    if (defeatReported_) return;
    defeatReported_ = true;
    if (engine::GameObject* gm = findFirstWithTag(tags::gameManage))
        if (auto* manager = gm->getComponent<gameManage>()) manager->enemyDie(nameText);
    startRoutine(waitDestroy());
    if (nameInUI) remove(*nameInUI);
    if (nameObj) remove(*nameObj);
}

engine::Routine enemy::waitDestroy() {
    co_await engine::seconds(3);
    remove(gameObject());
}

const char* enemy::stateName() const {
    // Defeat is tested first because a beaten leader keeps beginDO, and maybe fireDO, until it is
    // removed.
    if (defeatReported_) return "defeated";
    if (!beginDO) return "waiting";
    return fireDO ? "chasing" : "roaming";
}
