#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/core/ScreenInfo.h"
#include "engine/render/PortraitPose.h"
#include "engine/render/RenderComponents.h"

using namespace engine;
using namespace engine::render;

namespace {
float across(float verticalDeg, float aspect) {
    const float half = verticalDeg * std::numbers::pi_v<float> / 360;
    return 2 * std::atan(std::tan(half) * aspect) * 180 / std::numbers::pi_v<float>;
}
}  // namespace

TEST(CameraShape, ANarrowScreenWidensTheViewToItsLeastAcrossAndAWideOneKeepsTheFov) {
    Camera c;
    c.fov = 50;
    c.minHorizontalFov = 44;
    struct Case {
        float aspect;
        bool widened;
    };
    for (const Case& k : {Case{16.0f / 9, false}, Case{21.0f / 9, false}, Case{1, false}, Case{0.85f, true},
                          Case{1170.0f / 2532, true}, Case{9.0f / 21, true}}) {
        SCOPED_TRACE(k.aspect);
        const float v = c.verticalFov(k.aspect);
        if (k.widened) {
            EXPECT_GT(v, c.fov);
            EXPECT_NEAR(across(v, k.aspect), c.minHorizontalFov, 0.01f);
        } else {
            EXPECT_FLOAT_EQ(v, c.fov);
        }
    }
    c.minHorizontalFov = 0;
    EXPECT_FLOAT_EQ(c.verticalFov(0.3f), 50) << "no least: the fov on any shape";
}

TEST(CameraShape, APortraitPoseFramesUprightScreensAndGoesBackOnWideOnes) {
    Engine e;
    GameObject& cam = e.createObject("Camera");
    cam.setLocalPosition({2.3f, 2.1f, -5.6f});
    Camera& c = cam.addComponent<Camera>();
    c.fov = 50;
    c.minHorizontalFov = 79.3f;
    PortraitPose& p = cam.addComponent<PortraitPose>();
    p.position = {0, 2, -6.9f};
    p.minHorizontalFov = 0;
    ScreenInfo& s = e.service<ScreenInfo>();
    struct Step {
        Vec2 size;
        Vec3 at;
        float least;
    };
    for (const Step& k : {Step{{1170, 2532}, {0, 2, -6.9f}, 0}, Step{{2532, 1170}, {2.3f, 2.1f, -5.6f}, 79.3f},
                          Step{{1640, 2360}, {0, 2, -6.9f}, 0}, Step{{1080, 1080}, {2.3f, 2.1f, -5.6f}, 79.3f}}) {
        SCOPED_TRACE(::testing::Message() << k.size.x << "x" << k.size.y);
        s.size = k.size;
        e.tick(1.0f / 60);
        EXPECT_NEAR(cam.localPosition().x, k.at.x, 1e-5f);
        EXPECT_NEAR(cam.localPosition().z, k.at.z, 1e-5f);
        EXPECT_FLOAT_EQ(c.minHorizontalFov, k.least);
        EXPECT_FLOAT_EQ(c.fov, 50) << "no fov of its own: the camera's kept";
    }
}
