#include "engine/ui/Reel.h"

#include <cmath>

#include "engine/ui/Canvas.h"

namespace engine::ui {

void Reel::describe(Fields& f) {
    f.field("animator", &Reel::animator);
    f.field("spinState", &Reel::spinState);
    f.field("settleState", &Reel::settleState);
    f.field("cellWidth", &Reel::cellWidth, {1, 10000});
    f.field("speed", &Reel::speed, {0, 1000});
    f.field("stopAt", &Reel::stopAt, {0, 10000});
}

void Reel::start() {
    if (!animator) animator = Ref<Animator>(gameObject().getComponent<Animator>());
    offset_ = static_cast<float>(stopAt);
    place(offset_);
}

void Reel::place(float offset) {
    const auto& kids = gameObject().children();
    const float n = static_cast<float>(kids.size());
    for (size_t j = 0; j < kids.size(); ++j) {
        UiRect* r = kids[j]->getComponent<UiRect>();
        if (!r) continue;
        float x = static_cast<float>(j) - offset;
        x -= n * std::floor(x / n + 0.5f);  // into [-n/2, n/2)
        r->anchoredPosition.x = x * cellWidth;
    }
    placed_ = true;
}

void Reel::lateUpdate() {
    Animator* a = animator.get();
    if (!a || !a->ready() || cells() == 0) {
        if (!placed_) place(offset_);
        return;
    }
    const std::string_view state = a->currentStateName();
    const float n = static_cast<float>(cells());
    if (state == spinState) {
        // A fresh spin starts with the middle picture half a strip away, so the
        // prize, already in its place, is not what the player sees first.
        if (phase_ != Phase::Spin) offset_ = static_cast<float>(stopAt) + n * 0.5f;
        phase_ = Phase::Spin;
        offset_ += speed * deltaTime();
    } else if (state == settleState) {
        const anim::State& s = a->instance()->currentStateData();
        if (phase_ != Phase::Settle) {
            from_ = offset_;
            settleSeconds_ = s.speed > 0 ? s.length / s.speed : s.length;
            // The slow-down must cover at least a third of what the spin speed would
            // run in that time: a cubic with the spin's speed at the start and none at
            // the end then never runs backwards.
            const float least = speed * settleSeconds_ / 3;
            float target = static_cast<float>(stopAt) + n * std::ceil((from_ + least - static_cast<float>(stopAt)) / n);
            distance_ = target - from_;
        }
        phase_ = Phase::Settle;
        const float u = a->phase();
        const float u2 = u * u, u3 = u2 * u;
        offset_ = from_ + speed * settleSeconds_ * (u3 - 2 * u2 + u) + distance_ * (3 * u2 - 2 * u3);
    } else {
        phase_ = Phase::Rest;
    }
    place(offset_);
}

}  // namespace engine::ui
