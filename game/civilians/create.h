#pragma once

#include <vector>

#include "engine/core/Engine.h"

// Keeps the level supplied with civilians: at jittered intervals, a random
// civilian template at a random spawn point, while fewer than maxAlive live.
class create : public engine::Component {
public:
    // All read live, every physics step.
    float createCD = 0;  // seconds between spawns, jittered by a third either way
    // Civilians left alone pile up without end (an idle level slowed to a crawl);
    // at the cap the spawner waits until one is bitten. A count.
    int maxAlive = 80;
    std::vector<engine::Template> people;
    float timeTemp = 0;
    std::vector<engine::Ref<engine::GameObject>> createPeoplePoint;
    engine::Ref<engine::GameObject> createPoint;

    static void describe(engine::Fields& f);
    void start() override;
    void fixedUpdate() override;

    int spawned() const { return spawned_; }
    // Civilians in the level now, shown or not.
    int alive() const;

private:
    int spawned_ = 0;
};
