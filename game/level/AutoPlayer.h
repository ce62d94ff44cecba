#pragma once

#include <vector>

#include "engine/core/Engine.h"

namespace engine::ui {
class VirtualJoystick;
}

// The bot of --autoplay: steers the joystick as a sensible player would. It
// gathers civilians, keeps away from bigger hordes, goes for smaller ones and
// picks up downed zombies, following walkable paths between the buildings.
class AutoPlayer : public engine::Component {
public:
    float decideEvery = 0.25f;  // seconds between choices of goal
    float dangerRadius = 16;    // a bigger horde this close is fled from
    float huntRadius = 45;      // a smaller horde this close is attacked

    static void describe(engine::Fields& f);
    void start() override;
    void update() override;

    const char* intent() const { return intent_; }

private:
    void decide();
    engine::Vec3 nearestOf(std::vector<engine::GameObject*>& list, bool (*accept)(engine::GameObject&), bool& found);

    engine::Ref<engine::ui::VirtualJoystick> stick_;
    float nextDecision_ = 0;
    engine::Vec3 goal_{};
    bool hasGoal_ = false;
    std::vector<engine::Vec3> path_;
    size_t corner_ = 0;
    std::vector<engine::GameObject*> scratch_;
    const char* intent_ = "idle";
    engine::Vec3 lastPos_{};
    float stuckFor_ = 0;
    float pace_ = 1;  // stick deflection: eased off while the horde lags behind
};

namespace game {
// Puts the bot on the player's leader of every scene loaded from now on.
void enableAutoplay(engine::Engine& engine);
}  // namespace game
