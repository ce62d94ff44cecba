#include <gtest/gtest.h>

#include <DetourObstacleAvoidance.h>

// The crowd skips velocity sampling for an agent told to stand with nothing pushing it
// (desired speed and desired velocity zero), on the grounds that Detour's sampling can
// only return zero for it then. This holds that ground, whatever the agent's current
// velocity and whatever stands around it.
TEST(StandingAvoidance, DetoursSamplingGivesZeroToAnAgentWithNoDesiredSpeed) {
    struct Case {
        const char* name;
        float vel[3];
        int circles, segments;
        unsigned char depth;
    };
    const Case cases[] = {
        {"at rest, alone", {0, 0, 0}, 0, 0, 1},
        {"braking, in a crowd", {0.6f, 0, -0.3f}, 6, 0, 1},
        {"fast, by walls and a crowd", {3.5f, 0, 2.0f}, 6, 8, 1},
        {"deeper sampling", {-1.2f, 0, 0.4f}, 4, 3, 3},
    };
    dtObstacleAvoidanceQuery* q = dtAllocObstacleAvoidanceQuery();
    ASSERT_TRUE(q->init(6, 8));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q->reset();
        for (int i = 0; i < c.circles; ++i) {
            const float p[3] = {0.5f * static_cast<float>(i) - 1.0f, 0, 0.6f}, v[3] = {1, 0, 0}, dv[3] = {1, 0, -1};
            q->addCircle(p, 0.4f, v, dv);
        }
        for (int i = 0; i < c.segments; ++i) {
            const float a[3] = {-3, 0, 1.0f + 0.2f * static_cast<float>(i)}, b[3] = {3, 0, 1.2f + 0.2f * static_cast<float>(i)};
            q->addSegment(a, b);
        }
        dtObstacleAvoidanceParams params{};
        params.velBias = 0.4f;
        params.weightDesVel = 2.0f;
        params.weightCurVel = 0.75f;
        params.weightSide = 0.75f;
        params.weightToi = 2.5f;
        params.horizTime = 2.5f;
        params.gridSize = 33;
        params.adaptiveDivs = 5;
        params.adaptiveRings = 2;
        params.adaptiveDepth = c.depth;
        const float pos[3] = {0, 0, 0}, dvel[3] = {0, 0, 0};
        float nvel[3] = {9, 9, 9};
        q->sampleVelocityAdaptive(pos, 0.4f, 0.0f, c.vel, dvel, nvel, &params);
        EXPECT_EQ(nvel[0], 0.0f);
        EXPECT_EQ(nvel[1], 0.0f);
        EXPECT_EQ(nvel[2], 0.0f);
    }
    dtFreeObstacleAvoidanceQuery(q);
}
