#pragma once

#include <array>
#include <vector>

#include "engine/core/Engine.h"

// A unit's type-specific attack. The unit hands it its type, horde and attack
// value at creation and at recruitment.
class atk : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    // The unit type, its zombie's (zombie::zombieNum), handed over at its start and at
    // recruitment. Read live, at every step and hit.
    int zombieNum = 0;
    float atkCount = 0;
    engine::Template atkObj;  // the shot or hit effect; read live, at each attack
    // The shooter's reach in metres and its seconds between shots; read live, every step.
    float atkDistLong = 0;
    float atkCdlong = 0;
    float timeTemp = 0;
    bool unAtk = false;
    float kuangbaoCD = 0;  // seconds a rage lasts; read when the rage starts
    bool kuangbaoDO = false;
    float timeTempKuang = 0;  // reserved
    engine::Ref<engine::GameObject> kuangbaoFX;
    float atkDistCircle = 0;  // metres the ring attack reaches; read live, at each hit
    // Read live, at each hit. Seconds between two contact hits while a rival unit stays touching: the type's
    // pace in a brawl (the shooter's is its atkCdlong, at range).
    float atkCD = 1;
    engine::Ref<engine::GameObject> closest;

    static void describe(engine::Fields& f);
    void fixedUpdate() override;

    // The contact attack on the touched zombie, in the way of the unit's type.
    void atkShow(engine::GameObject* targetAtk);
    // A rival unit touched: the first hit now, then one every atkCD for as long as some
    // touched rival stays in contact.
    void contact(engine::GameObject& foe);
    engine::GameObject* FindClosestEnemy();

private:
    void hitEffect(engine::GameObject& victim);
    engine::Routine waitkuangbao();
    bool repeatHit();

    std::vector<engine::GameObject*> found_;
    // The rivals in contact, a few at most: a unit in a brawl touches its neighbours.
    std::array<engine::Ref<engine::GameObject>, 4> touching_;
    size_t nextSlot_ = 0;
    float nextHit_ = 0;
};
