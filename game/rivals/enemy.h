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
    float speed = 0;
    float turnCD = 0;
    float timeTemp_turn = 0;
    float checkCD = 0;
    float checkDist = 0;
    float checkPlayerDist = 0;
    std::vector<engine::Template> zombieObj;
    engine::Texture zombieColor;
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

private:
    void scaleCheck();
    void pickOpenWalkPoint();
    void chase(engine::GameObject& object, int seconds);
    float drawInterval(float mean) const;
    engine::Routine waitBegin();
    engine::Routine waitFireOver(int timeCount);
    engine::Routine waitDestroy();

    engine::StayOnNavMesh* stay_ = nullptr;  // the walls that hold the leader say when it is stuck
    bool defeatReported_ = false;
    float travelled_ = 0;
    std::vector<engine::GameObject*> found_;
};
