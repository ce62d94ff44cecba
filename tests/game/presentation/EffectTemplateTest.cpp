#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "game/registerGame.h"

using namespace engine;

namespace {
int alive(Engine& engine, const std::string& name) {
    int n = 0;
    for (const auto& o : engine.objects())
        if (o->name() == name && !o->removalPending()) ++n;
    return n;
}
}  // namespace

// The shipped feedback effects: however many play at once they cost the draw calls of
// one (their pieces share models and textures), and each removes itself.
TEST(FeedbackEffects, ManyCostTheDrawCallsOfOneAndAllRemoveThemselves) {
    Engine engine{std::string(SHAMBLE_SOURCE_DIR) + "/assets"};
    game::registerGame(engine);
    GameObject& cam = engine.createObject("Camera");
    cam.setTag("MainCamera");
    cam.setPosition({0, 20, -11});
    cam.lookAt({0, 0, 0});
    cam.addComponent<render::Camera>();
    render::NullBackend backend;
    render::Renderer renderer{backend, engine.assetRoot()};
    const char* effects[][2] = {{"FX/people_hit", "people_hit"}, {"FX/Corpse_hit", "Corpse_hit"},
                                {"FX/FX_getCoin", "FX_getCoin"}, {"FX/recruit", "recruit"}};

    auto drawCallsWith = [&](int copies) {
        for (const auto& e : effects) {
            Template t = engine.resources().load(e[0]);
            EXPECT_TRUE(t) << e[0];
            for (int i = 0; i < copies; ++i)
                instantiate(t, {static_cast<float>(i % 20) * 0.5f - 5, 0, static_cast<float>(i / 20) * 0.5f - 3});
        }
        engine.tick(1.0f / 60);
        engine.tick(1.0f / 60);
        renderer.render(engine, renderer.mainCamera(engine), 1280, 720);
        return renderer.stats().drawCalls;
    };
    const int one = drawCallsWith(1);
    EXPECT_GT(one, 0);
    const int many = drawCallsWith(200);
    EXPECT_EQ(many, one);
    for (const auto& e : effects) EXPECT_EQ(alive(engine, e[1]), 201) << e[1];

    for (int i = 0; i < 60; ++i) engine.tick(1.0f / 60);
    for (const auto& e : effects) EXPECT_EQ(alive(engine, e[1]), 0) << e[1];
}
