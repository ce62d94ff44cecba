#pragma once

#include <string>

#include "engine/core/Engine.h"

// The horde's size in big figures over its leader (the text of the leader's
// TextLabel3D) and, for a rival, beside its name in the rival list (the row's
// child "Count"). The figure jumps a little whenever it changes.
class hordeCount : public engine::Component {
public:
    // Both read live, every late update; the label's resting size is taken once, at start.
    float punch = 0.45f;       // extra size at the moment of a change, as a fraction
    float punchTime = 0.3f;    // seconds the jump takes to settle

    static void describe(engine::Fields& f) {
        f.field("punch", &hordeCount::punch, {0, 10});
        f.field("punchTime", &hordeCount::punchTime, {0, 10});
    }
    void start() override;
    // Late: every bite, recruit and death of the frame (some come in units' own updates,
    // after this one) is in the figure that is drawn.
    void lateUpdate() override;

    // The horde size now: the leader's live count, 0 without a leader component.
    int count() const;
    // What the label shows ("" once the horde is gone).
    const std::string& label() const { return label_; }

private:
    void show(int n);

    int shown_ = -1;
    float baseSize_ = 0;
    float punchLeft_ = 0;
    std::string label_;
};
