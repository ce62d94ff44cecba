#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {
class StayOnNavMesh;
}

// A rival horde's leader. The level start hands it its horde's templates, size,
// colour, level, name and rival list row before its creation step. It roams
// between walk points, chases the player's leader, a civilian or another leader
// for fixed times, grows with its horde and reports its defeat once.
class enemy : public engine::Component {
public:
    int zombieCount = 0;
    int level = 0;
    // The designer values below are read live, each time they are used, unless noted.
    float speed = 0;   // metres per second the leader walks
    float turnCD = 0;  // seconds, the mean time before it picks another walk point (drawn at each pick)
    float timeTemp_turn = 0;
    float checkCD = 0;  // seconds, the mean time between looks for something to chase (drawn at each look)
    float checkDist = 0;  // square metres: the squared distance within which it sees a civilian or leader
    float checkPlayerDist = 0;  // metres within which it goes for the player's leader (when it may hunt)
    // Seconds from the level's start in which the rival leaves the player's horde alone.
    float graceTime = 0;
    // Goes for the player's horde only when its own is at least this many times its size
    // (0: whatever the sizes).
    float huntRatio = 0;
    // The last rival left goes for the player's horde wherever it is: when strong enough,
    // and whatever the sizes once the player has destroyed another rival of the level.
    bool lastSeeks = false;
    // The horde's last zombie falls only to the player's horde, never to another rival's.
    bool spareLast = false;
    // Once the player has destroyed a rival, a horde beaten down to this many (0: never)
    // comes for the player like the last rival: what other rivals left of it would only
    // hide and leave the level without an end.
    int seekBelow = 0;
    // Once the player has destroyed a rival and this many or fewer are left standing (0: only
    // the last, as lastSeeks), each of them comes for the player: the end of a level is a fight.
    int seekLeft = 0;
    // Seconds a chase of the player's horde lasts before the rival looks about again.
    float huntFor = 7;
    std::vector<engine::Template> zombieObj;
    engine::Texture zombieColor;
    engine::Color hordeColor{0, 0, 0, 0};  // what marks the horde on screen: its skin's band; unset, alpha 0
    std::string nameText;
    engine::Ref<engine::GameObject> nameInUI;
    float timeTemp_check = 0;
    std::vector<engine::Ref<engine::GameObject>> enemyWalkPoint;
    engine::Ref<engine::GameObject> target;
    bool fireDO = false;
    int zombieCountTemp = 0;
    bool beginDO = false;
    engine::Ref<engine::GameObject> nameObj;
    engine::Ref<engine::GameObject> closest;

    static void describe(engine::Fields& f);
    void awake() override;
    void onDestroy() override;
    void start() override;
    void fixedUpdate() override;

    engine::GameObject* FindClosester(std::string_view str);
    void zombieAdd();
    void zombieDown();

    // For the report: what the leader is doing and how far it went.
    const char* stateName() const;
    float distanceTravelled() const { return travelled_; }
    bool defeated() const { return defeatReported_; }
    // Whether the player's horde of `playerCount` is fair game now.
    bool mayHunt(int playerCount) const;
    // No other rival of the level is still standing.
    bool lastLeft() const;
    int rivalsStanding() const;

private:
    void scaleCheck();
    void pickOpenWalkPoint();
    void chase(engine::GameObject& object, float seconds);
    // Where to head for `goal`: the goal itself in a straight line, else the next corner of
    // the path round the blocks (a chase from afar would walk into a wall).
    engine::Vec3 aimAt(engine::Vec3 goal);
    float drawInterval(float mean) const;
    engine::Routine waitBegin();
    engine::Routine waitFireOver(float timeCount);
    engine::Routine waitDestroy();

    engine::StayOnNavMesh* stay_ = nullptr;  // the walls that hold the leader say when it is stuck
    bool defeatReported_ = false;
    float travelled_ = 0;
    float startClock_ = 0;
    int rivalsAtStart_ = 0;  // leaders of the level when this one began to move
    std::vector<engine::GameObject*> found_;
    std::vector<engine::Vec3> path_;
    float pathAt_ = 0;  // when the path is looked up again
};
