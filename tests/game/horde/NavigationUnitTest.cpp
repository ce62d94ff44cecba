#include <gtest/gtest.h>

#include <algorithm>

#include "engine/nav/NavComponents.h"
#include "game/horde/AgentLinkMover.h"
#include "game/horde/ControllerHalvex.h"
#include "support/GameWorld.h"

using namespace engine;

namespace {

// Two ground plates separated by a gap of `gap` metres along z, joined by a link.
std::string gapScene(float gap, const char* method) {
    // The near plate ends at z = 5 and the far one starts at 5 + gap. The link reaches 1.2 into
    // each plate, so both its ends lie on ground: a gap of 2 puts the far centre at 12 and the
    // link from 3.8 to 8.2.
    const float farCenter = 5 + gap + 5;
    const float linkStart = 5 - 1.2f, linkEnd = 5 + gap + 1.2f;
    std::string s = R"({"objects": [
      {"name": "NearGround", "position": [0, 0, 0], "components": [{"type": "NavGeometry", "shape": "Ground", "size": [10, 0, 10]}]},
      {"name": "FarGround", "position": [0, 0, FAR], "components": [{"type": "NavGeometry", "shape": "Ground", "size": [10, 0, 10]}]},
      {"name": "Link", "position": [0, 0, START], "components": [{"type": "NavLink", "end": [0, 0, END], "radius": 0.8}]},
      {"name": "Unit", "position": [0, 0, -3], "components": [
        {"type": "NavMeshAgent", "speed": 3.5, "baseOffset": 0.5},
        {"type": "ControllerHalvex", "agent": "."},
        {"type": "AgentLinkMover", "method": "METHOD"}]}]})";
    // Replaces the first match only and needs the key to be present, as replace throws when find
    // fails. The keys are in capitals so that they don't match names such as FarGround.
    auto put = [&](const std::string& key, const std::string& v) { s.replace(s.find(key), key.size(), v); };
    put("FAR", std::to_string(farCenter));
    put("START", std::to_string(linkStart));
    put("END", std::to_string(linkEnd));
    put("METHOD", method);
    return s;
}

struct Crossing {
    // Both stay at -1 if the event never happens. endFrame is the first frame off the link, while
    // endPos is the last position still on it.
    int startFrame = -1, endFrame = -1;  // frames on the link
    Vec3 startPos, endPos, linkEnd;
    float peakAboveLine = 0;
    Vec3 finalPos;
};

// Walks the unit to the far plate and records its link crossing.
Crossing cross(GameWorld& w, float gap) {
    Crossing c;
    GameObject* unit = w.engine.find("Unit");
    auto* ctrl = unit->getComponent<ControllerHalvex>();
    auto* agent = unit->getComponent<NavMeshAgent>();
    // Three metres past the far plate's centre, so reaching it takes more than just landing.
    const Vec3 goal{0, 0, 5 + gap + 8};
    bool was = false;
    std::vector<Vec3> path;
    for (int f = 0; f < 1200; ++f) {
        // The destination is given again on every step, also while the unit is on the link.
        ctrl->SetDestination(goal);
        w.engine.tick(1.0f / 60);
        bool on = agent->isOnOffMeshLink();
        if (on && !was) {
            c.startFrame = f;
            c.startPos = unit->position();
            c.linkEnd = agent->offMeshLinkEnd();
        }
        // Must come before the leaving check: the frame that leaves the link adds nothing, so
        // path.back() there is the last point on it, and path can't be empty.
        if (on) path.push_back(unit->position());
        if (!on && was) {
            c.endFrame = f;
            c.endPos = path.back();
        }
        was = on;
    }
    c.finalPos = unit->position();
    if (c.startFrame >= 0 && !path.empty()) {
        const float offset = w.engine.find("Unit")->getComponent<NavMeshAgent>()->baseOffset;
        // The link's end lies on the ground but the unit rides baseOffset above it, so the end is
        // raised to match. Otherwise the line would slope down and the peak would come out too
        // high.
        Vec3 s = path.front(), e = c.linkEnd + Vec3::up() * offset;
        for (Vec3 p : path) {
            // t is how far along z the unit has come, and the line's height at t is subtracted
            // from the unit's own. The lower bound on the divisor avoids dividing by zero when the
            // first point is already at the end.
            float t = std::clamp((p.z - s.z) / std::max(1e-4f, e.z - s.z), 0.0f, 1.0f);
            c.peakAboveLine = std::max(c.peakAboveLine, p.y - lerp(s, e, t).y);
        }
    }
    return c;
}

}  // namespace

TEST(AgentLinkMover, ParabolaHopLastsHalfASecondAndPeaksTwoAboveTheLine) {
    for (float gap : {2.0f, 6.0f}) {  // the same hop whatever the link's length
        GameWorld w;
        ASSERT_TRUE(w.load("gap", gapScene(gap, "Parabola"))) << w.lastError;
        Crossing c = cross(w, gap);
        ASSERT_GE(c.startFrame, 0) << "never reached the link";
        ASSERT_GT(c.endFrame, c.startFrame);
        float seconds = static_cast<float>(c.endFrame - c.startFrame) / 60.0f;
        // Half a second is 30 frames; three either way are allowed, since the start and end are
        // seen only at whole frames.
        EXPECT_NEAR(seconds, 0.5f, 3.0f / 60);
        EXPECT_NEAR(c.peakAboveLine, 2.0f, 0.05f);
        EXPECT_GT(c.finalPos.z, 5 + gap + 5);  // and it walks on to its goal beyond the link
    }
}

TEST(AgentLinkMover, NormalSpeedTakesTimeInProportionAndEndsAtTheRaisedEndPoint) {
    float secondsPerMetre[2];
    int i = 0;
    // With these gaps the links are 4.4 and 8.8 metres long, so one is exactly twice the other. At
    // 3.5 metres per second they take about 1.26 and 2.51 seconds.
    for (float gap : {2.0f, 6.4f}) {
        GameWorld w;
        ASSERT_TRUE(w.load("gap", gapScene(gap, "NormalSpeed"))) << w.lastError;
        GameObject* unit = w.engine.find("Unit");
        auto* agent = unit->getComponent<NavMeshAgent>();
        Crossing c = cross(w, gap);
        ASSERT_GT(c.endFrame, c.startFrame);
        const Vec3 raisedEnd = c.linkEnd + Vec3::up() * agent->baseOffset;
        EXPECT_LT(distance(c.endPos, raisedEnd), 1e-4f);  // exactly on the end point raised by the offset
        float metres = distance(c.startPos, raisedEnd);
        secondsPerMetre[i++] = static_cast<float>(c.endFrame - c.startFrame) / 60.0f / metres;
    }
    // Walking speed both times: a link twice as long takes twice as long.
    EXPECT_NEAR(secondsPerMetre[0], 1 / 3.5f, 0.03f);
    EXPECT_NEAR(secondsPerMetre[1], 1 / 3.5f, 0.03f);
}

TEST(AgentLinkMover, TeleportPutsTheUnitAcrossWithinOneFrame) {
    GameWorld w;
    const float gap = 4;
    ASSERT_TRUE(w.load("gap", gapScene(gap, "Teleport"))) << w.lastError;
    Crossing c = cross(w, gap);
    ASSERT_GE(c.startFrame, 0);
    EXPECT_LE(c.endFrame - c.startFrame, 1);
    // The final position shows that the unit really got across and walked on past the far centre.
    EXPECT_GT(c.finalPos.z, 5 + gap + 5);
}

TEST(ControllerHalvex, JumpOverFenceEndsExactlyOnTheGround) {
    GameWorld w;
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "Unit", "components": [{"type": "ControllerHalvex"}]}]})"));
    auto* ctrl = w.engine.find("Unit")->getComponent<ControllerHalvex>();
    EXPECT_FALSE(ctrl->GetCurrentState().has_value());  // nobody configured it
    w.frames(1);  // its creation step first: that rests the body
    ctrl->startRoutine(ctrl->JumpOverFence(20));
    float peak = 0;
    int frames = 0;
    while (w.engine.routineCount() > 0 && frames++ < 600) {
        w.frames(1);
        peak = std::max(peak, ctrl->baseHeight());
    }
    EXPECT_LT(frames, 600);
    EXPECT_GT(peak, 0.5f);  // it really lifted the body before falling back
    EXPECT_EQ(ctrl->baseHeight(), 0.0f);
}

TEST(ControllerHalvex, SteersItsUnitAroundAWallToTheDestination) {
    GameWorld w;
    ASSERT_TRUE(w.load("wall", R"({"objects": [
      {"name": "Ground", "components": [{"type": "NavGeometry", "shape": "Ground", "size": [30, 0, 30]}]},
      {"name": "Wall", "position": [0, 1, 0], "components": [{"type": "NavGeometry", "size": [12, 2, 1]}]},
      {"name": "Unit", "position": [0, 0, -6], "components": [
        {"type": "NavMeshAgent", "speed": 4}, {"type": "ControllerHalvex", "agent": "."}]}]})"))
        << w.lastError;
    GameObject* unit = w.engine.find("Unit");
    auto* ctrl = unit->getComponent<ControllerHalvex>();
    bool enteredWall = false;
    for (int f = 0; f < 900; ++f) {
        ctrl->SetDestination({0, 0, 6});  // handed over every step, as the units do
        w.frames(1);
        Vec3 p = unit->position();
        // These bounds are the wall's own footprint: 12 wide and 1 deep around the origin gives x
        // within 6 and z within 0.5.
        if (std::abs(p.x) < 6 && std::abs(p.z) < 0.5f) enteredWall = true;
    }
    EXPECT_FALSE(enteredWall);
    // The unit's own height is used for the goal, so only the distance on the ground counts.
    EXPECT_LT(distance(unit->position(), Vec3{0, unit->position().y, 6}), 0.5f);
}

// An object moved straight by game code (the leader under the joystick) slides along a
// wall and never comes out on its far side.
TEST(StayOnNavMesh, KeepsADirectlyMovedObjectOnItsSideOfAWall) {
    GameWorld w;
    ASSERT_TRUE(w.load("wall", R"({"objects": [
      {"name": "Ground", "components": [{"type": "NavGeometry", "shape": "Ground", "size": [30, 0, 30]}]},
      {"name": "Wall", "position": [0, 1.5, 0], "components": [{"type": "NavGeometry", "size": [30, 3, 1]}]},
      {"name": "Walker", "position": [0, 0, -3], "components": [{"type": "StayOnNavMesh"}]}]})"))
        << w.lastError;
    GameObject* walker = w.engine.find("Walker");
    // One frame before any push lets the component start from a place on the near side.
    w.frames(1);
    for (int i = 0; i < 60; ++i) {
        // Unhindered, 60 pushes would carry it 12 metres in z, from -3 to 9, and 3 metres in x.
        // The wall is as wide as the ground, so there is no way round; z must stay negative while
        // most of the x movement survives.
        walker->translate({0.05f, 0, 0.2f});  // pushes through the wall toward +z
        w.frames(1);
    }
    EXPECT_LT(walker->position().z, 0.0f);
    EXPECT_GT(walker->position().x, 2.0f);  // it slid along the wall meanwhile
}
