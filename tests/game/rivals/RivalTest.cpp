#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/ui/TextLabel3D.h"
#include "game/presentation/name.h"
#include "game/rivals/RivalLeaders.h"
#include "support/LevelWorld.h"

using namespace engine;

namespace {
// The fields are filled in after the object is made but before a frame runs, because the starting
// horde is built from level and zombieCount. Step at least one frame before counting zombies.
enemy* spawnRival(LevelWorld& w, Vec3 at, int level, int count, float checkDist = 400, float checkPlayerDist = 10) {
    GameObject* o = w.engine.instantiate(w.engine.resources().load("enemyTarget"), at, {});
    enemy* e = o->getComponent<enemy>();
    e->zombieObj = w.manager().zombieObj;
    e->level = level;
    e->zombieCount = count;
    e->nameText = "Rival";
    e->checkDist = checkDist;
    e->checkPlayerDist = checkPlayerDist;
    return e;
}
// A zombie belongs to the leader it has as its target. The types are appended, so a caller that
// reuses the vector must clear it first. Each zombie counted is also checked to have its leader's
// level.
int hordeOf(LevelWorld& w, enemy* e, std::vector<int>* types = nullptr) {
    int n = 0;
    for (zombie* z : w.zombies())
        if (z->target.get() == &e->gameObject()) {
            ++n;
            if (types) types->push_back(z->zombieNum);
            EXPECT_EQ(z->level, e->level);
        }
    return n;
}
}  // namespace

TEST(RivalLeader, StartingHordeFollowsTheClampedLevel) {
    LevelWorld w;
    ASSERT_TRUE(w.start());
    enemy* one = spawnRival(w, {20, 0, 20}, 1, 9);
    // Seeded so that the mix of types in the horde of forty is the same on every run; the check
    // below needs each of the three to turn up.
    random::seed(4);
    enemy* five = spawnRival(w, {-20, 0, 20}, 5, 40);
    w.frames(1);
    std::vector<int> types;
    EXPECT_EQ(hordeOf(w, one, &types), 2);  // level 1 always starts with two
    for (int t : types) EXPECT_EQ(t, 0);
    EXPECT_EQ(five->level, 3);  // clamped to the three templates
    types.clear();
    EXPECT_EQ(hordeOf(w, five, &types), 40);
    for (int t = 0; t < 3; ++t) EXPECT_NE(std::count(types.begin(), types.end(), t), 0);
    EXPECT_EQ(five->zombieCountTemp, 40);
    EXPECT_FLOAT_EQ(five->gameObject().localScale().x, 5);
}

TEST(RivalLeader, ThePlayersLeaderInRangeBeatsANearerCivilian) {
    LevelWorld w;
    ASSERT_TRUE(w.start());
    GameObject* playerObj = w.engine.find("playerTarget");
    // The player's leader is 6 units away, inside checkPlayerDist 10, and the civilian only 1, so
    // a choice by distance alone would take the civilian.
    enemy* e = spawnRival(w, playerObj->position() + Vec3{6, 0, 0}, 1, 2);
    GameObject* civ = w.engine.instantiate(w.engine.resources().load("civilian"), e->gameObject().position() + Vec3{1, 0, 0}, {});
    ASSERT_NE(civ, nullptr);
    w.frames(70);  // past the first second: the first check
    EXPECT_TRUE(e->fireDO);
    EXPECT_EQ(e->target.get(), playerObj);
}

TEST(RivalLeader, CivilianSearchUsesTheSquaredRangeAndKeepsItsLastFind) {
    LevelWorld w;
    ASSERT_TRUE(w.start());
    enemy* e = spawnRival(w, {-25, 0, -25}, 1, 2, 20, 0);  // checkDist 20: about 4.47 units
    w.frames(1);
    // The squared distance is what meets checkDist: 4.4 gives 19.36, under 20, while the 4.6 used
    // below gives 21.16, over it.
    GameObject* civ = w.engine.instantiate(w.engine.resources().load("civilian"), {-25, 0, -20.6f}, {});  // 4.4 away
    w.frames(1);
    EXPECT_EQ(e->FindClosester("people"), civ);
    civ->setPosition({-25, 0, -20.4f});  // 4.6 away: out of range, the stored one comes back
    EXPECT_EQ(e->FindClosester("people"), civ);
    EXPECT_EQ(e->FindClosester("Player"), civ);  // the leader's own tag is never itself; last find stays
    // At 400 the reach is 20 units. The leader itself, at distance 0, would be the nearest if the
    // search did not leave it out.
    e->checkDist = 400;
    EXPECT_NE(e->FindClosester("Player"), &e->gameObject());
}

TEST(RivalLeader, DefeatIsReportedOnceLabelAndRowGoAtOnceLeaderLater) {
    LevelWorld w;
    w.store.setInt("level", 2);
    ASSERT_TRUE(w.start());
    auto rivals = w.rivals();
    ASSERT_EQ(rivals.size(), 2u);
    enemy* e = rivals[0];
    w.frames(2);
    ASSERT_TRUE(e->nameObj);
    ASSERT_TRUE(e->nameInUI);
    // The raw pointers are read again before another frame runs, while removal is only pending.
    // The leader is looked at many frames later, so it is held by a reference that can turn empty.
    GameObject* label = e->nameObj.get();
    GameObject* row = e->nameInUI.get();
    Ref<GameObject> leader = e->gameObject().ref();
    // Taken before the loop because zombieDown lowers the live figure: a loop bounded by it would
    // stop halfway, after two calls for a horde of four.
    const int count = e->zombieCountTemp;
    for (int i = 0; i < count; ++i) e->zombieDown();
    EXPECT_EQ(w.manager().enemyCountTemp, 1);
    EXPECT_TRUE(label->removalPending());
    EXPECT_TRUE(row->removalPending());
    // A recruit brings the count back up; when it falls again no second defeat is counted.
    e->zombieAdd();
    e->zombieDown();
    EXPECT_EQ(w.manager().enemyCountTemp, 1);
    EXPECT_EQ(w.store.getInt("level"), 2);  // the other rival still stands: no win
    w.frames(170);
    EXPECT_TRUE(leader);
    // Still there after 170 frames and gone by 185, which pins the delay to a window of fifteen
    // frames.
    w.frames(15);
    EXPECT_FALSE(leader);
}

TEST(NameLabel, FollowsItsLeaderBehindByHalfItsScaleAndGoesWithIt) {
    LevelWorld w;
    ASSERT_TRUE(w.start());
    enemy* e = spawnRival(w, {10, 0, 10}, 1, 2);
    w.frames(2);
    GameObject* label = e->nameObj.get();
    ASSERT_NE(label, nullptr);
    auto* text = label->findChild("nameText")->getComponent<ui::TextLabel3D>();
    EXPECT_EQ(text->text(), "Rival");
    const Color c = text->color();
    EXPECT_TRUE(c == (Color{1, 0, 0, 1}) || c == (Color{0, 1, 0, 1}));
    e->gameObject().setLocalScale({2, 2, 2});
    w.frames(3);
    Vec3 p = e->gameObject().position();
    // Half of scale 2 is 1, taken off z alone; x stays the leader's.
    EXPECT_NEAR(label->position().z, p.z - 1.0f, 1e-4);
    EXPECT_NEAR(label->position().x, p.x, 1e-4);
    Ref<GameObject> labelRef = label->ref();
    w.engine.remove(e->gameObject());
    w.frames(3);
    EXPECT_FALSE(labelRef);
}

// The bot weighs the rivals from the leaders' own list: it must hold what a walk over
// every object finds, in that order, and lose a leader once its object is gone.
TEST(RivalLeaders, HoldWhatAWalkOverTheObjectsFindsInItsOrder) {
    LevelWorld w;
    w.store.setInt("level", 2);
    ASSERT_TRUE(w.start());
    auto listed = [&] {
        std::vector<enemy*> out;
        // A leader awaiting removal may still be listed, so it is left out before the comparison.
        for (enemy* e : w.engine.service<RivalLeaders>().all())
            if (!e->gameObject().removalPending()) out.push_back(e);
        return out;
    };
    // Joins the two rivals the level placed, so the order is also checked for a leader added
    // later.
    spawnRival(w, {20, 0, 20}, 1, 3);
    w.frames(2);
    auto rivals = w.rivals();
    ASSERT_EQ(rivals.size(), 3u);
    EXPECT_EQ(listed(), rivals);

    Ref<GameObject> first = rivals[0]->gameObject().ref();
    w.engine.remove(rivals[0]->gameObject());
    w.frames(1);
    ASSERT_FALSE(first);
    // Compared without the filter this time: after a frame the removed leader must have left the
    // list itself.
    EXPECT_EQ(w.engine.service<RivalLeaders>().all(), w.rivals());
    EXPECT_EQ(w.rivals().size(), 2u);
}

namespace {
// A level whose own rivals are gone, so that the one a test spawns is the last.
void clearRivals(LevelWorld& w) {
    for (enemy* e : w.rivals()) w.engine.remove(e->gameObject());
    w.frames(1);
}
bool chasesPlayer(LevelWorld& w, enemy* e, int frames) {
    GameObject* playerObj = w.engine.find("playerTarget");
    for (int i = 0; i < frames; ++i) {
        w.frames(1);
        if (e->fireDO && e->target.get() == playerObj) return true;
    }
    return false;
}
}  // namespace

// Whether a rival goes for the player's horde: not within its grace time, not while its
// horde is smaller than huntRatio times the player's, and from anywhere when it is the
// last rival and seeks. The player's horde is 5 here.
TEST(RivalLeader, HuntsThePlayerOnlyAfterTheGraceWhenStrongEnoughAndFromAfarWhenLast) {
    struct Case {
        const char* what;
        float grace, ratio;
        bool seeks;
        int horde;
        float distance;
        bool chasesInFirst4s, chasesBy12s;
    };
    const Case cases[] = {
        {"near, no rule", 0, 0, false, 4, 6, true, true},
        {"near, in its grace", 6, 0, false, 4, 6, false, true},
        {"near, too small", 0, 1.2f, false, 3, 8, false, false},
        {"near, strong enough", 0, 1.2f, false, 6, 8, true, true},
        {"far, not seeking", 0, 0, false, 6, 25, false, false},
        {"far, the only one, seeking", 0, 1.2f, true, 6, 25, true, true},
        {"far, the only one, seeking, too small", 0, 1.2f, true, 3, 25, false, false},
        {"far, the only one, seeking, in its grace", 6, 1.2f, true, 6, 25, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelWorld w;
        ASSERT_TRUE(w.start());
        clearRivals(w);
        GameObject* playerObj = w.engine.find("playerTarget");
        w.leader().zombieCountTemp = 5;
        enemy* e = spawnRival(w, playerObj->position() + Vec3{c.distance, 0, 0}, 2, c.horde);
        e->graceTime = c.grace;
        e->huntRatio = c.ratio;
        e->lastSeeks = c.seeks;
        e->speed = 0;  // stays where it was put: only the decision is looked at
        w.frames(1);
        e->zombieCountTemp = c.horde;
        const bool early = chasesPlayer(w, e, 240);
        EXPECT_EQ(early, c.chasesInFirst4s);
        EXPECT_EQ(early || chasesPlayer(w, e, 480), c.chasesBy12s);
    }
}

// Once the player has destroyed a rival, the last one left and a horde beaten down to
// seekBelow come for the player from afar whatever the sizes: hiding would leave a level
// that cannot end. Before that, neither does.
TEST(RivalLeader, RemnantsAndTheLastSeekThePlayerOnceARivalIsDestroyed) {
    LevelWorld w;
    w.store.setInt("level", 3);
    ASSERT_TRUE(w.start());
    std::vector<enemy*> rivals = w.rivals();
    ASSERT_EQ(rivals.size(), 3u);
    GameObject* playerObj = w.engine.find("playerTarget");
    for (size_t i = 0; i < rivals.size(); ++i) {
        enemy* e = rivals[i];
        e->huntRatio = 1.2f;
        e->lastSeeks = true;
        e->seekBelow = 2;
        e->speed = 0;
        // Apart, so that they do not fight one another.
        e->gameObject().setPosition(playerObj->position() + Vec3{25, 0, -20 + 20 * static_cast<float>(i)});
    }
    w.frames(90);  // all under way, none strong enough for the player's horde
    w.leader().zombieCountTemp = 40;
    rivals[1]->zombieCountTemp = 2;
    rivals[2]->zombieCountTemp = 6;
    EXPECT_FALSE(chasesPlayer(w, rivals[1], 300)) << "a remnant while no rival is destroyed";
    w.engine.remove(rivals[0]->gameObject());
    EXPECT_TRUE(chasesPlayer(w, rivals[1], 300)) << "a remnant once one is";
    EXPECT_FALSE(chasesPlayer(w, rivals[2], 300)) << "neither a remnant nor the last";
    w.engine.remove(rivals[1]->gameObject());
    EXPECT_TRUE(chasesPlayer(w, rivals[2], 300)) << "the last";
}

// A rival that spares its last zombie keeps it against other rivals only.
TEST(RivalLeader, ItsLastZombieFallsOnlyToThePlayersHorde) {
    LevelWorld w;
    ASSERT_TRUE(w.start());
    clearRivals(w);
    enemy* other = spawnRival(w, {-20, 0, 20}, 1, 2);
    enemy* spared = spawnRival(w, {20, 0, 20}, 1, 2);
    spared->spareLast = true;
    w.frames(1);
    std::vector<zombie*> units;
    for (zombie* z : w.zombies())
        if (z->target.get() == &spared->gameObject()) units.push_back(z);
    ASSERT_EQ(units.size(), 2u);
    units[0]->zombieHit(1000, &other->gameObject());  // not the last: it falls
    EXPECT_TRUE(units[0]->dieDO);
    units[1]->zombieHit(1000, &other->gameObject());  // the last: untouched
    EXPECT_FALSE(units[1]->dieDO);
    EXPECT_EQ(spared->zombieCountTemp, 1);
    units[1]->zombieHit(1000, nullptr);  // nobody's hit is no player's
    EXPECT_FALSE(units[1]->dieDO);
    units[1]->zombieHit(1000, w.engine.find("playerTarget"));
    EXPECT_TRUE(units[1]->dieDO);
    EXPECT_TRUE(spared->defeated());
}

// Once the player has destroyed a rival, every one of the last seekLeft standing comes for
// the player whatever its size: two rivals that roam apart would otherwise leave the level
// to run out of time. Without seekLeft only the last one does.
TEST(RivalLeader, TheLastFewSeekThePlayerOnceARivalIsDestroyed) {
    for (int seekLeft : {0, 2}) {
        SCOPED_TRACE(seekLeft);
        LevelWorld w;
        w.store.setInt("level", 3);
        ASSERT_TRUE(w.start());
        std::vector<enemy*> rivals = w.rivals();
        ASSERT_EQ(rivals.size(), 3u);
        GameObject* playerObj = w.engine.find("playerTarget");
        for (size_t i = 0; i < rivals.size(); ++i) {
            enemy* e = rivals[i];
            e->huntRatio = 1.2f;
            e->lastSeeks = true;
            e->seekBelow = 2;
            e->seekLeft = seekLeft;
            e->speed = 0;
            e->gameObject().setPosition(playerObj->position() + Vec3{25, 0, -20 + 20 * static_cast<float>(i)});
        }
        w.frames(90);
        w.leader().zombieCountTemp = 40;
        rivals[1]->zombieCountTemp = 6;
        rivals[2]->zombieCountTemp = 7;
        EXPECT_FALSE(chasesPlayer(w, rivals[1], 300)) << "three standing, none destroyed";
        w.engine.remove(rivals[0]->gameObject());
        EXPECT_EQ(chasesPlayer(w, rivals[1], 300), seekLeft >= 2) << "two left";
        EXPECT_EQ(chasesPlayer(w, rivals[2], 300), seekLeft >= 2) << "two left";
    }
}

// A rival strong enough to hunt the player's horde keeps at it for huntFor seconds before
// it looks about again: a chase broken off every few seconds let a hunted horde run for
// minutes and the level end in neither a win nor a loss.
TEST(RivalLeader, AChaseOfThePlayerLastsHuntFor) {
    for (float huntFor : {7.0f, 20.0f}) {
        SCOPED_TRACE(huntFor);
        LevelWorld w;
        ASSERT_TRUE(w.start());
        clearRivals(w);
        GameObject* playerObj = w.engine.find("playerTarget");
        w.leader().zombieCountTemp = 5;
        enemy* e = spawnRival(w, playerObj->position() + Vec3{8, 0, 0}, 2, 8);
        e->huntRatio = 1.2f;
        e->huntFor = huntFor;
        e->speed = 0;
        w.frames(1);
        e->zombieCountTemp = 8;
        ASSERT_TRUE(chasesPlayer(w, e, 240));
        int frames = 0;
        while (e->fireDO && e->target.get() == playerObj && frames < 60 * 60) {
            w.frames(1);
            ++frames;
        }
        EXPECT_NEAR(frames / 60.0f, huntFor, 0.1f);
    }
}
