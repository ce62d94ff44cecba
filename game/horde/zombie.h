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
    int zombieNum = 0;
    engine::Ref<ControllerHalvex> cpz;
    engine::Ref<engine::Animator> ani;
    engine::Ref<engine::GameObject> target;
    float HP = 0;
    float HP_player = 0;
    float hpTemp = 0;
    float atkCount = 0;
    float atkCount_player = 0;
    float atkCountTemp = 0;
    bool recoverDO = false;
    engine::Ref<engine::render::MeshRenderer> body;
    bool isPlayer = false;
    engine::Vec3 pos{};
    std::vector<engine::Ref<engine::GameObject>> targetPointS;
    engine::Ref<engine::GameObject> targetPoint;
    float timeTemp = 0;
    bool dieDO = false;
    engine::Ref<engine::GameObject> zhishiObj;
    engine::Ref<HPshow> hpShow;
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
