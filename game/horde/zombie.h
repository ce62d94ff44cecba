#pragma once

#include <cstdint>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderComponents.h"

class ControllerHalvex;
class HPshow;

// A zombie unit of any horde: its life and attack, and its following of a
// randomly drawn target point of its leader. Its horde is the leader object in `target`.
class zombie : public engine::Component {
public:
    // The unit type (0 the plain walker, 1 the shooter, ...): picks its upgrade levels once
    // at start and is handed to its atk at start and at every recruitment.
    int zombieNum = 0;
    engine::Ref<ControllerHalvex> cpz;  // read live
    engine::Ref<engine::Animator> ani;  // read live
    engine::Ref<engine::GameObject> target;
    // Base life and attack, in hit points. The player's upgraded pair is worked out
    // once at start; a rival's is worked out again from these at every recruitment.
    float HP = 0;
    float HP_player = 0;
    float hpTemp = 0;
    float atkCount = 0;
    float atkCount_player = 0;
    float atkCountTemp = 0;
    bool recoverDO = false;  // true while it stands up for a new horde; read live, every step and touch
    engine::Ref<engine::render::MeshRenderer> body;  // read at every recruitment, for the horde's colour
    bool isPlayer = false;  // read at start and at every recruitment, which also rewrites it
    engine::Vec3 pos{};
    std::vector<engine::Ref<engine::GameObject>> targetPointS;
    engine::Ref<engine::GameObject> targetPoint;
    float timeTemp = 0;
    bool dieDO = false;
    engine::Ref<engine::GameObject> zhishiObj;
    engine::Ref<HPshow> hpShow;
    // What a bitten civilian may become, and how many of the first of these may be
    // drawn from (the level, count); both read live, at each bite. The level also
    // raises a rival's life and attack by a sixtieth each, at start and recruitment.
    // The templates are the level's (gameManage::zombieObj), handed down by whoever
    // makes the unit.
    std::vector<engine::Template> zombieObj;
    int level = 0;

    static void describe(engine::Fields& f);
    void start() override;
    void fixedUpdate() override;
    void onTriggerEnter(engine::Collider& other) override;

    void zombieHit(float atkCount2, engine::GameObject* targetObj);
    void recover();
    void recoverSkill();
    void recoverByOtherZombie();

private:
    void bite(engine::GameObject& civilian);
    engine::Routine waitDestroy();
    engine::Routine waitRecover();
    void hpAndAtkCheck();
    void atkCheck();
    void collectTargetPoints();
    void setRun(bool on);

    // The graph's index of the run flag, looked up once: set every step by name it costs
    // a search of the parameter names.
    engine::anim::AnimGraphInstance* runGraph_ = nullptr;
    int runIndex_ = -1;
    // What that graph's run flag holds as this unit last set it (-1: not known). Only
    // setRun writes the flag, so a step that changes nothing need not touch the graph,
    // whose values lie elsewhere in memory.
    std::int8_t runShown_ = -1;
};
