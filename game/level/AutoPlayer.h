#pragma once

#include <vector>

#include "engine/core/Engine.h"

namespace engine::ui {
class Button;
class VirtualJoystick;
}  // namespace engine::ui
class gameManage;

// The bot of --autoplay: steers the joystick as a sensible player would. It
// gathers civilians where they stand in groups, keeps away from bigger hordes
// (fleeing toward civilians and away from all of them at once), goes for
// smaller hordes and for the stragglers of bigger ones, and picks up downed
// zombies, following walkable paths between the buildings. It presses the skill
// buttons as a player would: +1 whenever it is ready, the heal when the horde is hurt. A choice is held
// for a while and danger has a wider exit than entry, so a horde sitting at the
// edge of its reach cannot make the bot dither.
class AutoPlayer : public engine::Component {
public:
    // All read live, at each choice; distances in metres, times in seconds of play.
    float decideEvery = 0.25f;  // seconds between choices of goal
    float dangerRadius = 16;    // a bigger horde this close is fled from
    float dangerExit = 1.35f;   // ... until it is this many danger radii away
    float holdFor = 2;          // seconds a choice is kept unless danger comes closer
    float huntRadius = 45;      // a smaller horde this close is attacked
    float sightRadius = 55;     // rivals farther than this are not seen (a player sees the screen, not the map)
    // ...but a rival out of view shows its arrow and count at the screen's edge: with
    // nothing nearer to do, the bot follows the arrow of the nearest clearly smaller one.
    bool followsArrows = true;
    // A horde at least this many times the arrow's count goes after it before picking up
    // the downed zombies around (0: the downed first), as a player who sees the level won.
    float arrowFirst = 2;
    float boldAfter = 90;       // seconds of gathering after which an even match is taken on...
    int boldSize = 8;           // ... by a horde at least this big...
    float boldPower = 1.23f;    // ... against a rival up to this many times its power
    float riskFrom = 110;       // a player stuck this long takes ever worse odds...
    float riskFull = 200;       // ... up to a rival this many times as strong by this time
    float riskPower = 2.5f;     // (the power ratio taken at riskFull)
    float stragglerGap = 9;     // a rival zombie this far from its leader is a straggler
    float healBelow = 0.7f;     // the heal is used when the horde's life falls under this share...
    float healInFight = 0.9f;   // ... or under this one with a rival horde close by

    static void describe(engine::Fields& f);
    void start() override;
    void update() override;

    const char* intent() const { return intent_; }
    // Times the bot changed its mind between fleeing and attacking: a measure of dithering.
    int switches() const { return switches_; }

private:
    struct Threat {
        engine::Vec3 at;
        float dist;
    };
    // A horde's fighting power as a player reads it off the health bars: the life of
    // its standing zombies times their bites, so ten upgraded zombies outweigh ten fresh ones.
    struct Power {
        const engine::GameObject* leader;
        float life;
        float bite;
    };
    void weighHordes();
    float powerOf(const engine::GameObject* leader) const;
    void decide();
    float nerve() const;
    void useSkills(bool fighting);
    bool planFlee(const std::vector<Threat>& threats, engine::Vec3& goal);
    bool findStraggler(int mine, engine::Vec3& at);
    bool findCivilians(engine::Vec3& at);
    bool nearestPerson(engine::Vec3& at);
    void choose(const char* intent, engine::Vec3 goal);
    engine::Vec3 nearestOf(std::vector<engine::GameObject*>& list, bool (*accept)(engine::GameObject&), bool& found);

    engine::Ref<engine::ui::VirtualJoystick> stick_;
    float nextDecision_ = 0;
    engine::Vec3 goal_{};
    bool hasGoal_ = false;
    std::vector<engine::Vec3> path_;
    size_t corner_ = 0;
    std::vector<engine::GameObject*> scratch_;
    std::vector<engine::GameObject*> people_;
    std::vector<Threat> threats_;
    std::vector<Power> powers_;
    engine::Ref<engine::ui::Button> healButton_;
    engine::Ref<engine::ui::Button> addButton_;
    engine::Ref<gameManage> manage_;
    const char* intent_ = "idle";
    float chosenAt_ = -1000;
    bool fleeing_ = false;
    int switches_ = 0;
    engine::Vec3 lastPos_{};
    float stuckFor_ = 0;
    float pace_ = 1;  // stick deflection: eased off while the horde lags behind
};

namespace game {
// Puts the bot on the player's leader of every scene loaded from now on.
void enableAutoplay(engine::Engine& engine);
}  // namespace game
