#pragma once

#include <vector>

#include "engine/core/Engine.h"

// A unit's type-specific attack. The unit hands it its type, horde and attack
// value at creation and at recruitment.
class atk : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    int zombieNum = 0;
    float atkCount = 0;
    engine::Template atkObj;
    float atkDistLong = 0;
    float atkCdlong = 0;
    float timeTemp = 0;
    bool unAtk = false;
    float kuangbaoCD = 0;
    bool kuangbaoDO = false;
    float timeTempKuang = 0;  // reserved
    engine::Ref<engine::GameObject> kuangbaoFX;
    float atkDistCircle = 0;
    engine::Ref<engine::GameObject> closest;

    static void describe(engine::Fields& f);
    void fixedUpdate() override;

    // The contact attack on the touched zombie, in the way of the unit's type.
    void atkShow(engine::GameObject* targetAtk);
    engine::GameObject* FindClosestEnemy();

private:
    void hitEffect(engine::GameObject& victim);
    engine::Routine waitkuangbao();
    std::vector<engine::GameObject*> found_;
};
