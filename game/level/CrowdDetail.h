#pragma once

namespace engine {
class Engine;
}

namespace game {

// Level of detail for the crowd. Every kRefreshFrames frames each unit and civilian is
// marked Far when it stands more than kCameraFar metres (on the ground) from where the
// camera looks and more than kHordeFar metres from every horde leader but its own;
// Far agents steer more cheaply (engine/nav/Crowd.h): they are off camera and away from
// every fight. Off-screen units are never posed: the renderer poses only what it draws,
// while their animation graphs advance as usual.
// The rule is a function of positions at fixed frames, so it keeps a seed's run repeatable.
void enableCrowdDetail(engine::Engine& engine);
// Off marks every agent Near from the next refresh on: for measuring what the rule changes.
void setCrowdDetail(engine::Engine& engine, bool on);

}  // namespace game
