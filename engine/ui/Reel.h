#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace engine::ui {

// A strip of pictures (its child objects, in order, one cell apart) that scrolls
// sideways as an animation graph says: while the graph is in `spinState` it runs
// at `speed` cells a second; in `settleState` it slows down over that state's
// length, without a jump in speed, until child `stopAt` sits in the middle.
// Children scroll round, so put it under a Mask to show only a window of it.
class Reel : public Component {
public:
    // Read live, every late update, except where said: stopAt also sets the resting
    // offset once at start, and the settle's goal is fixed when the settle begins.
    Ref<Animator> animator;  // none: the Animator on this object (looked up once, at start)
    std::string spinState = "spin";
    std::string settleState = "settle";
    float cellWidth = 200;   // canvas units from one picture to the next
    float speed = 10;        // cells a second while spinning
    int stopAt = 0;          // child index, counted from 0

    static void describe(Fields& f);
    void start() override;
    void lateUpdate() override;

    // Cells the strip has moved; child stopAt is centred when this is stopAt modulo the count.
    float offset() const { return offset_; }
    // Places the children for an offset: child j at (j - offset) cells from the middle, wrapped round.
    void place(float offset);

private:
    int cells() const { return static_cast<int>(gameObject().children().size()); }

    float offset_ = 0;
    bool placed_ = false;
    enum class Phase { Rest, Spin, Settle } phase_ = Phase::Rest;
    float from_ = 0, distance_ = 0, settleSeconds_ = 1;
};

}  // namespace engine::ui
