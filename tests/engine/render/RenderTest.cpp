#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/render/ModelSource.h"
#include "engine/render/NullBackend.h"
#include "engine/render/OccluderFade.h"
#include "engine/render/PoseSource.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "support/TempAssets.h"

using namespace engine;
using namespace engine::render;

namespace {

// A two-part model: counts of draw calls per look are then 2 (parts) + 1 (shadows).
const char* kFigure = R"({"parts": [
  {"name": "torso", "pivot": [0, 1, 0], "positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,1, 0,0,1, 0,0,1],
   "indices": [0, 1, 2]},
  {"name": "head", "pivot": [0, 1.5, 0], "positions": [0,1,0, 1,1,0, 0,2,0, 1,2,0], "normals": [0,0,1, 0,0,1, 0,0,1, 0,0,1],
   "uvs": [0,0, 1,0, 0,1, 1,1], "indices": [0, 1, 2, 1, 3, 2]}]})";

// An engine with a camera at the origin looking along +Z, and a renderer on a NullBackend.
class RenderScene : public ::testing::Test {
protected:
    // Registers the component types first, then writes the two models the tests share and builds
    // the camera. A test that needs more models, textures or scenes writes them itself before the
    // frame that uses them.
    RenderScene() {
        registerRenderComponents();
        assets.write("models/figure.json", kFigure);
        // One position but indices 0, 1 and 2, so indices 1 and 2 point past the only vertex. The
        // missing assets test expects the error for this file to name its indices.
        assets.write("models/broken.json", R"({"parts": [{"name": "x", "positions": [0,0,0], "normals": [0,0,1], "indices": [0, 1, 2]}]})");
        GameObject& cam = engine.createObject("Camera");
        cam.setTag("MainCamera");
        camera = &cam.addComponent<Camera>();
        // With a 90 degree view the half height of the visible area equals the depth, since
        // tan(45) is 1. The positions and expected pixels in the tests are worked out from that,
        // so another angle here would change which units are in view.
        camera->fov = 90;
    }

    // Returns the renderer and not the object, because tests mostly change the renderer;
    // gameObject() leads back to the object for moves, tags and removal. The engine owns both, so
    // the reference is good only until the object is removed.
    MeshRenderer& unit(Vec3 at, const char* model = "figure", const char* texture = "") {
        GameObject& o = engine.createObject("Unit");
        o.setPosition(at);
        auto& r = o.addComponent<MeshRenderer>();
        r.model.name = model;
        r.texture.name = texture;
        return r;
    }

    // Looks the main camera up again for each frame, so a camera that came with a loaded scene is
    // picked up. At 800 by 600 the half width of the view is 4/3 of the depth: 26.67 at depth 20.
    // It renders without ticking the engine, so a test that removes objects has to tick first.
    void frame() { renderer.render(engine, renderer.mainCamera(engine), 800, 600); }

    // Must be called before the frame that first asks for the name. The PNG replaces the empty
    // file written just before it at the same path.
    void texture(const std::string& name, const Image& image = Image::solid(2, 2, 200, 40, 40)) {
        assets.write("textures/" + name + ".png", "");
        std::string error;
        // An ASSERT leaves only the function it stands in, so after a failed write the calling
        // test is marked failed but still runs on.
        ASSERT_TRUE(writePng(assets.root() + "/textures/" + name + ".png", image, error)) << error;
    }

    // The order of these members matters: the engine and the renderer are built from the asset
    // root and the renderer from the backend, so those must come first. Destruction runs the other
    // way, so the folder and the backend outlast their users.
    TempAssets assets;
    Engine engine{assets.root()};
    NullBackend backend;
    Renderer renderer{backend, assets.root()};
    // Not owned: it points into the camera object that the constructor makes in the engine. The
    // scene loading test asks the renderer for its camera instead of using this one.
    Camera* camera = nullptr;
};

// ---- camera --------------------------------------------------------------------------

TEST_F(RenderScene, WorldToScreenPutsPixelsWithTheOriginBottomLeft) {
    const Vec2 screen{800, 600};
    struct Case {
        const char* what;
        Vec3 world;
        Vec3 expected;  // pixels x, y and the depth in front of the camera
    };
    // fov 90 and aspect 4:3: at depth 10 the screen spans ±10 up and ±13.33 across.
    const Case cases[] = {
        {"straight ahead lands in the centre", {0, 0, 10}, {400, 300, 10}},
        {"to the right", {10, 0, 10}, {700, 300, 10}},
        {"to the left", {-10, 0, 10}, {100, 300, 10}},
        {"up is toward the top: larger y", {0, 10, 10}, {400, 600, 10}},
        {"down reaches the bottom edge, y = 0", {0, -5, 5}, {400, 0, 5}},
        {"farther away, nearer the centre", {10, 10, 40}, {475, 375, 40}},
    };
    // Worked through for "to the right": at depth 10 the half width is 13.33, so x = 10 is 0.75 of
    // the way to the edge, and (0.75 * 0.5 + 0.5) * 800 = 700. At depth 40 the same x = 10 is only
    // 0.1875 of the way, which gives 475.
    for (const Case& c : cases) {
        Vec3 p = camera->worldToScreen(c.world, screen);
        EXPECT_NEAR(p.x, c.expected.x, 0.01f) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 0.01f) << c.what;
        EXPECT_NEAR(p.z, c.expected.z, 0.001f) << c.what;
    }
}

TEST_F(RenderScene, WorldToScreenFollowsTheCameraPose) {
    GameObject& cam = camera->gameObject();
    cam.setPosition({5, 2, 0});
    cam.setRotation(Quat::euler(0, 90, 0));  // looking along +X; its right is then -Z
    // Ten units along +X from the camera at x = 5 and at its own height, so the point must land in
    // the centre with depth 10.
    Vec3 ahead = camera->worldToScreen({15, 2, 0}, {800, 600});
    EXPECT_NEAR(ahead.x, 400, 0.01f);
    EXPECT_NEAR(ahead.y, 300, 0.01f);
    EXPECT_NEAR(ahead.z, 10, 0.001f);
    // With right being -Z, z = -3 is three units to the right: 3 / 13.33 = 0.225, which puts it at
    // pixel 490. A turn the wrong way round would put it left of 400.
    EXPECT_GT(camera->worldToScreen({15, 2, -3}, {800, 600}).x, 400);
    EXPECT_LT(camera->worldToScreen({-5, 2, 0}, {800, 600}).z, 0) << "behind the camera has negative depth";
    // The matrices the backend gets agree with worldToScreen.
    Mat4 vp = camera->projection(800.0f / 600) * camera->view();
    // The view matrix stands on the right because it is applied to the point first. Dividing by w
    // gives -1 to 1 across the screen, which the check below maps to 0 to 800, the same mapping
    // worldToScreen has to follow.
    Vec4 clip = vp * Vec4{15, 2, -3, 1};
    Vec3 p = camera->worldToScreen({15, 2, -3}, {800, 600});
    EXPECT_NEAR((clip.x / clip.w * 0.5f + 0.5f) * 800, p.x, 0.01f);
}

// ---- instancing ------------------------------------------------------------------------

TEST_F(RenderScene, DrawCallsDependOnModelsNotOnUnitsOrLooks) {
    // Lays units out in rows of 40, x from -20 to 19, starting at depth 20, where the half width
    // of 26.67 still holds them all. Counting restarts with each call, so the second batch puts
    // ten units on top of the first ten; that does not matter, as the test counts instances and
    // not places.
    auto spawn = [&](int n, const char* texture) {
        for (int i = 0; i < n; ++i) unit({static_cast<float>(i % 40) - 20, 0, 20.0f + static_cast<float>(i / 40)}, "figure", texture);
    };
    spawn(10, "");
    frame();
    const int callsFor10 = backend.stats().drawCalls;
    EXPECT_EQ(callsFor10, 2) << "one for the model's parts together, one shadow pass";
    EXPECT_EQ(renderer.stats().unitsDrawn, 10);
    // The torso has one triangle and the head two, so a unit costs 3, plus 2 for its shadow: 50
    // for ten units.
    EXPECT_EQ(backend.stats().triangles, 10u * 3 + 10u * 2);

    spawn(990, "");
    frame();
    EXPECT_EQ(renderer.stats().unitsDrawn, 1000);
    EXPECT_EQ(backend.stats().drawCalls, callsFor10);
    // The recorded draws hold just the model draw, while the call count of 2 includes the shadow
    // pass. That is why this is 1 and the count above is not.
    ASSERT_EQ(backend.draws().size(), 1u);
    EXPECT_EQ(backend.draws()[0].instances, 1000u);
    EXPECT_EQ(backend.shadowBlobs(), 1000u);

    // Twelve more looks: textures of every size up to the first array's side, and colours.
    const int sizes[] = {1, 2, 4, 16, 48, 64};
    // Every side here is at most 64, so the textures fit one array and differ only in their layer.
    // A larger side would open a second array and with it a second draw, as the next test shows.
    for (int i = 0; i < 12; ++i) {
        const std::string name = "look" + std::to_string(i);
        const int side = sizes[i % 6];
        texture(name, Image::solid(side, side, static_cast<std::uint8_t>(20 * i), 90, 200));
        for (int k = 0; k < 40; ++k) {
            MeshRenderer& r = unit({static_cast<float>(k) - 20, 0, 50.0f + static_cast<float>(i)}, "figure", name.c_str());
            // The tint travels in the instance data, so a different colour must not split the
            // batch. Green runs from 1 down to 0.45 over the twelve looks.
            r.color = Color{1, 1.0f - 0.05f * static_cast<float>(i), 1, 1};
        }
    }
    frame();
    // 1000 plain units plus 480 with looks makes 1480 drawn, for the same two calls as ten units.
    EXPECT_EQ(renderer.stats().unitsDrawn, 1000 + 12 * 40);
    EXPECT_EQ(backend.stats().drawCalls, callsFor10);
}

// The colour of texel (0, 0) of a layer, as the array holds it.
Color layerColor(const NullBackend& backend, const InstanceData& instance, std::uint32_t array) {
    // Lookups go through at(), so a wrong array or layer throws and fails the test instead of
    // reading some other memory.
    const auto& a = backend.textureArrays().arrays().at(array);
    // Layers lie one after another, four bytes per texel. Layer 2 of an array with side 64 starts
    // at 2 * 64 * 64 * 4 = 32768.
    const std::size_t at = static_cast<std::size_t>(instance.layer) * a.side * a.side * 4;
    return Color::rgba8(a.rgba.at(at), a.rgba.at(at + 1), a.rgba.at(at + 2), a.rgba.at(at + 3));
}

TEST_F(RenderScene, EveryInstanceDrawsFromItsOwnTexturesLayer) {
    struct Case {
        const char* texture;
        int width, height;
        std::uint8_t r, g, b;
    };
    // Sizes that fall in one array and in another (64 × 128 goes to the 128 array).
    const Case cases[] = {{"red", 2, 2, 200, 30, 30},      {"green", 64, 64, 20, 180, 40},
                          {"blue", 16, 4, 10, 20, 220},     {"tall", 64, 128, 250, 200, 10},
                          {"", 1, 1, 255, 255, 255}};
    std::vector<MeshRenderer*> units;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The case with the empty name gets no file; what it expects is plain white.
        if (*c.texture) texture(c.texture, Image::solid(c.width, c.height, c.r, c.g, c.b));
        // Places the units at x = -4, -2, 0, 2 and 4, so that the loop below can tell from an
        // instance's x which case it belongs to.
        units.push_back(&unit({static_cast<float>(i) * 2 - 4, 0, 15}, "figure", c.texture));
    }
    // The second pass repeats the checks with the textures already in their arrays, so a layer
    // that moved or was overwritten after the first frame would show.
    for (int pass = 0; pass < 2; ++pass) {
        frame();
        std::size_t seen = 0;
        for (const auto& batch : renderer.list().batches())
            for (const InstanceData& inst : batch.instances) {
                // Undoes the placement above: x = 2 gives (2 + 4) / 2 = 3, the "tall" case.
                // Rounding takes up small float errors before the conversion to an index.
                const auto i = static_cast<std::size_t>(std::lround((inst.model.translation().x + 4) / 2));
                ASSERT_LT(i, std::size(cases));
                const Case& c = cases[i];
                EXPECT_EQ(layerColor(backend, inst, batch.textureArray), Color::rgba8(c.r, c.g, c.b))
                    << "'" << c.texture << "' on pass " << pass;
                ++seen;
            }
        // Without this count a unit that was dropped would go unnoticed, because the loops above
        // check only the instances they find.
        EXPECT_EQ(seen, std::size(cases));
        EXPECT_EQ(backend.stats().drawCalls, 3) << "two texture arrays, one shadow pass";
    }
}

TEST_F(RenderScene, CullsByDistanceAndByView) {
    renderer.settings.cullDistance = 100;
    unit({0, 0, 20});
    unit({0, 0, 99});    // its near side is inside the distance
    unit({0, 0, 180});   // too far
    unit({0, 0, -20});   // behind the camera
    unit({300, 0, 20});  // far off to the side
    frame();
    EXPECT_EQ(renderer.stats().unitsDrawn, 2);
    EXPECT_EQ(renderer.stats().unitsCulled, 3);
    // The backend's own count must agree with the renderer's: culled units are left out before the
    // draw, not merely counted as culled.
    EXPECT_EQ(backend.stats().instances, 2u);

    // Now only the unit at 180 changes its answer. The one at x = 300 is within 500 too, but at
    // depth 20 the view reaches just 26.67 to the side.
    renderer.settings.cullDistance = 500;
    frame();
    EXPECT_EQ(renderer.stats().unitsDrawn, 3) << "behind and beside stay out of view";
}

TEST_F(RenderScene, TextureSwapChangesOnlyThatRenderer) {
    texture("horde");
    texture("skin");
    MeshRenderer& a = unit({0, 0, 10});
    MeshRenderer& b = unit({1, 0, 10});
    // Both start on the same name, so that a change to one which leaked into shared state would
    // show in the other.
    a.texture.name = b.texture.name = "horde";
    frame();
    ASSERT_EQ(backend.draws().size(), 1u);
    EXPECT_EQ(backend.draws()[0].instances, 2u);
    // A layer is a pair of array and index. Both textures are 2 by 2 and share an array, so the
    // two looks can stay in one draw and differ by index alone.
    const TextureLayer horde = renderer.assets().layer(renderer.assets().texture("horde"));
    const TextureLayer skin = renderer.assets().layer(renderer.assets().texture("skin"));
    ASSERT_NE(horde, skin);

    // Gives this renderer a material of its own and leaves b on what it had, which the three
    // checks after the frame confirm.
    a.setMainTexture({"skin"});
    frame();
    EXPECT_TRUE(a.hasOwnMaterial());
    EXPECT_FALSE(b.hasOwnMaterial());
    EXPECT_EQ(b.mainTexture().name, "horde");
    ASSERT_EQ(backend.draws().size(), 1u) << "two looks, still one draw";
    const auto& instances = renderer.list().batches().at(0).instances;
    ASSERT_EQ(instances.size(), 2u);
    // Tells the two apart by place and not by order: a stands at x = 0 and b at x = 1, so 0.5
    // divides them.
    for (const InstanceData& inst : instances)
        EXPECT_EQ(inst.layer, inst.model.translation().x < 0.5f ? skin.layer : horde.layer);
}

TEST_F(RenderScene, ChildrenAreCulledWhereTheirParentsPutThem) {
    struct Case {
        const char* what;
        Vec3 parentAt;
        float parentYaw;
        Vec3 parentScale;
        Vec3 childAt;  // in the parent's space
        bool drawn;
    };
    // The camera sits at the origin looking along +Z with a 90° view.
    const Case cases[] = {
        {"ahead of a plain parent", {0, 0, 20}, 0, {1, 1, 1}, {0, 0, 5}, true},
        {"the parent ahead, the child pushed behind the camera", {0, 0, 20}, 0, {1, 1, 1}, {0, 0, -40}, false},
        {"the parent turned round brings that child back ahead", {0, 0, 20}, 180, {1, 1, 1}, {0, 0, -40}, true},
        {"the parent's scale carries the child out of view", {0, 0, 20}, 0, {10, 1, 1}, {8, 0, 0}, false},
        {"a parent behind, its child far ahead", {0, 0, -20}, 0, {1, 1, 1}, {0, 0, 60}, true},
    };
    for (const Case& c : cases) {
        GameObject& parent = engine.createObject("Root");
        parent.setPosition(c.parentAt);
        parent.setRotation(Quat::euler(0, c.parentYaw, 0));
        parent.setLocalScale(c.parentScale);
        MeshRenderer& r = unit({}, "figure");
        r.gameObject().setParent(&parent);
        r.gameObject().setLocalPosition(c.childAt);
        frame();
        EXPECT_EQ(renderer.stats().unitsDrawn, c.drawn ? 1 : 0) << c.what;
        if (c.drawn && renderer.stats().unitsDrawn == 1) {
            const Vec3 expected = r.gameObject().worldMatrix().translation();
            const Vec3 got = renderer.list().batches().at(0).instances.at(0).model.translation();
            EXPECT_NEAR(distance(got, expected), 0, 1e-4f) << c.what;
        }
        engine.remove(parent);
        engine.tick(kFrameStep);
    }
}

TEST_F(RenderScene, PiecesAreDrawnAndCulledEachWhereItsOffsetPutsIt) {
    struct Case {
        const char* what;
        Vec3 at;
        std::vector<Vec3> pieces;
        int drawn;
    };
    // The camera sits at the origin looking along +Z with a 90° view.
    const Case cases[] = {
        {"all ahead", {0, 0, 20}, {{0, 0, 0}, {2, 0, 0}, {0, 3, 1}}, 3},
        {"one pushed behind the camera", {0, 0, 20}, {{0, 0, 0}, {0, 0, -40}}, 1},
        {"the object behind the camera, a piece far ahead", {0, 0, -20}, {{0, 0, 60}, {0, 0, 1}}, 1},
        {"all off to the side", {0, 0, 20}, {{300, 0, 0}, {-300, 0, 0}}, 0},
        {"past the cull distance", {0, 0, 20}, {{0, 0, 500}}, 0},
    };
    for (const Case& c : cases) {
        MeshRenderer& r = unit({}, "figure");
        r.gameObject().setPosition(c.at);
        r.gameObject().setLocalScale({2, 2, 2});
        frame();
        r.setPieces(c.pieces);  // once enabled and listed, as an effect sets them every frame
        frame();
        EXPECT_EQ(renderer.stats().unitsDrawn, c.drawn) << c.what;
        EXPECT_EQ(renderer.stats().unitsCulled, static_cast<int>(c.pieces.size()) - c.drawn) << c.what;
        const Mat4 world = r.gameObject().worldMatrix();
        for (const InstanceData& inst : renderer.list().batches().at(0).instances) {
            const Vec3 offset = inst.model.translation() - world.translation();
            bool matches = false;
            for (const Vec3& p : c.pieces) matches = matches || distance(offset, p) < 1e-4f;
            EXPECT_TRUE(matches) << c.what << ": drawn at an offset it does not have";
            for (int k = 0; k < 12; ++k) EXPECT_EQ(inst.model.m[k], world.m[k]) << c.what << ": rotation and scale kept";
        }
        engine.remove(r.gameObject());
        engine.tick(kFrameStep);
    }
}

// Culling reads packed copies of the placements, not the objects: every kind of change
// made after a unit's last cull must reach them, or the unit is drawn where it was (or
// not drawn where it now is). Each case draws once, changes, and draws again, its two
// answers opposite, so a copy the change missed gives the first answer twice.
TEST_F(RenderScene, UnitsChangedAfterTheirLastCullAreCulledWhereTheyNowAre) {
    // The camera sits at the origin looking along +Z with a 90° view. `a` is the unit
    // with the renderer; `b` and `c` are other objects a case may hang it under.
    struct Objects {
        GameObject* a;
        GameObject* b;
        GameObject* c;
    };
    struct Case {
        const char* what;
        void (*set)(Objects&);
        void (*change)(Objects&);
        bool drawnAfter;
    };
    const Case cases[] = {
        {"a root moved behind the camera", [](Objects& o) { o.a->setPosition({0, 0, 20}); },
         [](Objects& o) { o.a->setPosition({0, 0, -20}); }, false},
        {"a root moved into view", [](Objects& o) { o.a->setPosition({0, 0, -20}); },
         [](Objects& o) { o.a->setPosition({3, 0, 30}); }, true},
        {"a parent moved behind the camera",
         [](Objects& o) {
             o.b->setPosition({0, 0, 20});
             o.a->setParent(o.b, false);
         },
         [](Objects& o) { o.b->setPosition({0, 0, -20}); }, false},
        {"a parent turned round brings its child ahead",
         [](Objects& o) {
             o.b->setPosition({0, 0, 20});
             o.a->setParent(o.b, false);
             o.a->setLocalPosition({0, 0, -40});
         },
         [](Objects& o) { o.b->setRotation(Quat::euler(0, 180, 0)); }, true},
        {"a parent's scale carries its child out of view",
         [](Objects& o) {
             o.b->setPosition({0, 0, 20});
             o.a->setParent(o.b, false);
             o.a->setLocalPosition({8, 0, 0});
         },
         [](Objects& o) { o.b->setLocalScale({10, 1, 1}); }, false},
        {"a grandparent moved behind the camera",
         [](Objects& o) {
             o.c->setPosition({0, 0, 20});
             o.b->setParent(o.c, false);
             o.a->setParent(o.b, false);
             o.a->setLocalPosition({1, 0, 0});
         },
         [](Objects& o) { o.c->setPosition({0, 0, -20}); }, false},
        {"a parent moved off to the side under its own parent",
         [](Objects& o) {
             o.c->setPosition({0, 0, 20});
             o.b->setParent(o.c, false);
             o.a->setParent(o.b, false);
         },
         [](Objects& o) { o.b->setLocalPosition({300, 0, 0}); }, false},
        {"under a grandparent, turned by its parent to come ahead",
         [](Objects& o) {
             o.c->setPosition({0, 0, 20});
             o.b->setParent(o.c, false);
             o.a->setParent(o.b, false);
             o.a->setLocalPosition({0, 0, -40});
         },
         [](Objects& o) { o.b->setLocalRotation(Quat::euler(0, 180, 0)); }, true},
        {"hung under a parent behind the camera, keeping its local place",
         [](Objects& o) {
             o.a->setPosition({0, 0, 20});
             o.b->setPosition({0, 0, -50});
         },
         [](Objects& o) { o.a->setParent(o.b, false); }, false},
        {"its parent hung under an object far off to the side",
         [](Objects& o) {
             o.a->setParent(o.b, false);
             o.b->setPosition({0, 0, 20});
             o.c->setPosition({300, 0, 0});
         },
         [](Objects& o) { o.b->setParent(o.c, false); }, false},
        {"taken from a turned parent, keeping its local place",
         [](Objects& o) {
             o.b->setPosition({0, 0, 20});
             o.b->setRotation(Quat::euler(0, 180, 0));
             o.a->setParent(o.b, false);
             o.a->setLocalPosition({0, 0, -30});
         },
         [](Objects& o) { o.a->setParent(nullptr, false); }, false},
        {"its parent switched off",
         [](Objects& o) {
             o.b->setPosition({0, 0, 20});
             o.a->setParent(o.b, false);
         },
         [](Objects& o) { o.b->setActive(false); }, false},
    };
    for (const Case& c : cases) {
        Objects o{nullptr, &engine.createObject("B"), &engine.createObject("C")};
        MeshRenderer& r = unit({}, "figure");
        o.a = &r.gameObject();
        c.set(o);
        frame();
        EXPECT_EQ(renderer.stats().unitsDrawn, c.drawnAfter ? 0 : 1) << c.what << ", before the change";
        c.change(o);
        frame();
        ASSERT_EQ(renderer.stats().unitsDrawn, c.drawnAfter ? 1 : 0) << c.what;
        if (c.drawnAfter) {
            const Mat4 world = o.a->worldMatrix();
            const InstanceData& drawn = renderer.list().batches().at(0).instances.at(0);
            for (int k = 0; k < 16; ++k) EXPECT_NEAR(drawn.model.m[k], world.m[k], 1e-4f) << c.what;
        }
        for (GameObject* g : {o.a, o.b, o.c}) engine.remove(g->root());
        engine.tick(kFrameStep);
    }

    // A removed unit's copy goes to the next one made: each is culled at its own place.
    MeshRenderer& gone = unit({0, 0, 20});
    frame();
    engine.remove(gone.gameObject());
    engine.tick(kFrameStep);
    MeshRenderer& behind = unit({0, 0, -20});
    frame();
    EXPECT_EQ(renderer.stats().unitsDrawn, 0) << "a new unit behind the camera, in a removed one's place";
    MeshRenderer& ahead = unit({4, 0, 25});
    frame();
    ASSERT_EQ(renderer.stats().unitsDrawn, 1);
    EXPECT_NEAR(distance(renderer.list().batches().at(0).instances.at(0).model.translation(), ahead.gameObject().position()), 0, 1e-4f);
    behind.gameObject().setPosition({-4, 0, 25});
    frame();
    EXPECT_EQ(renderer.stats().unitsDrawn, 2);
}

TEST_F(RenderScene, ModelAndTextureNamesChangedInViewTakeEffectNextFrame) {
    assets.write("models/box.json", R"({"parts": [{"name": "body", "pivot": [0, 0, 0],
      "positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,1, 0,0,1, 0,0,1], "indices": [0, 1, 2]}]})");
    texture("paint", Image::solid(4, 4, 10, 200, 90));
    MeshRenderer& r = unit({0, 0, 10});
    frame();
    // Kept by value, because the next frame replaces the recorded draws.
    const MeshId figure = backend.draws().at(0).mesh;
    EXPECT_EQ(backend.stats().triangles, 3u + 2u);

    r.model.name = "box";
    r.texture.name = "paint";
    frame();
    // One draw means the old model's batch is no longer sent to the backend once its last unit has
    // changed model.
    ASSERT_EQ(backend.draws().size(), 1u);
    EXPECT_NE(backend.draws()[0].mesh, figure);
    EXPECT_EQ(backend.stats().triangles, 1u + 2u) << "the box's one triangle and the shadow";
    const auto& batch = renderer.list().batches();
    const InstanceData* drawn = nullptr;
    std::uint32_t array = 0;
    // The list may still hold an emptied batch for the old model, so the batch that has an
    // instance is the one to look at. Its array is noted along with the instance, because a layer
    // number means something only within its array.
    for (const auto& b : batch)
        if (!b.instances.empty()) drawn = &b.instances[0], array = b.textureArray;
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(layerColor(backend, *drawn, array), Color::rgba8(10, 200, 90));
}

// ---- registry ----------------------------------------------------------------------------

TEST_F(RenderScene, OnlyActiveLiveRenderersAreDrawn) {
    MeshRenderer& a = unit({0, 0, 10});
    MeshRenderer& b = unit({1, 0, 10});
    MeshRenderer& c = unit({2, 0, 10});
    GameObject& parent = engine.createObject("Squad");
    c.gameObject().setParent(&parent);
    a.gameObject().setActive(false);
    b.setEnabled(false);
    frame();
    EXPECT_EQ(renderer.stats().unitsDrawn, 1);

    parent.setActive(false);
    a.gameObject().setActive(true);
    b.setEnabled(true);
    frame();
    EXPECT_EQ(renderer.stats().unitsDrawn, 2);

    engine.remove(a.gameObject());
    engine.remove(parent);
    engine.tick(kFrameStep);
    frame();
    EXPECT_EQ(renderer.stats().unitsDrawn, 1);
    EXPECT_EQ(engine.service<RenderRegistry>().renderers().size(), 1u);
}

TEST_F(RenderScene, RenderersThatComeAndGoByTheHundredAreEachDrawnOnceWhileAlive) {
    // Hundreds coming and going, as effects do, with pieces on some: each live renderer
    // stands at its own place, so a lost, doubled or stale slot shows.
    std::vector<MeshRenderer*> live;
    int made = 0;
    auto add = [&](int n) {
        for (int i = 0; i < n; ++i, ++made) live.push_back(&unit({static_cast<float>(made % 50) - 25, static_cast<float>(made / 50), 60}));
    };
    auto check = [&](const char* when) {
        frame();
        std::vector<float> want, got;
        for (MeshRenderer* r : live)
            if (r->isActiveAndEnabled()) want.push_back(r->gameObject().position().x * 1000 + r->gameObject().position().y);
        ASSERT_EQ(renderer.stats().unitsDrawn, static_cast<int>(want.size())) << when;
        for (const auto& b : renderer.list().batches())
            for (const InstanceData& inst : b.instances) got.push_back(inst.model.m[12] * 1000 + inst.model.m[13]);
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << when;
    };
    add(300);
    check("all added");
    for (int round = 0; round < 4; ++round) {
        // Every third one goes, some switched off and back on, then new ones come.
        std::vector<MeshRenderer*> kept;
        for (std::size_t i = 0; i < live.size(); ++i)
            if (i % 3 == 0) engine.remove(live[i]->gameObject());
            else kept.push_back(live[i]);
        live = kept;
        engine.tick(kFrameStep);
        for (std::size_t i = 0; i < live.size(); i += 7) live[i]->setEnabled(false);
        check("some gone, some switched off");
        for (std::size_t i = 0; i < live.size(); i += 7) live[i]->setEnabled(true);
        add(120);
        check("switched back on, new ones come");
    }
}

TEST_F(RenderScene, ScenesBuildRenderersCamerasAndLights) {
    assets.scene("street", R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fov": 70, "clearColor": "#102030"}]},
        {"name": "Sun", "rotation": [90, 0, 0], "components": [{"type": "DirectionalLight", "intensity": 0.5}]},
        {"name": "Walker", "position": [0, 0, 10], "components": [
            {"type": "MeshRenderer", "model": "figure", "texture": "", "color": [1, 0, 0, 1], "castShadow": false,
             "clip": "walk", "phase": 0.5}]}]})");
    std::string error;
    ASSERT_TRUE(engine.scenes().loadSceneNow("street", error)) << error;
    engine.tick(kFrameStep);
    const Camera* cam = renderer.mainCamera(engine);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->gameObject().name(), "Cam");
    frame();
    EXPECT_EQ(renderer.stats().unitsDrawn, 1);
    EXPECT_EQ(backend.shadowBlobs(), 0u);
    EXPECT_EQ(backend.frame().clear, Color::rgba8(0x10, 0x20, 0x30));
    EXPECT_NEAR(backend.frame().lightDirection.y, -1, 1e-5f);
    EXPECT_NEAR(backend.frame().lightColor.r, 0.5f, 1e-5f);
    ASSERT_FALSE(backend.draws().empty());
    EXPECT_EQ(backend.draws()[0].firstTint, (Color{1, 0, 0, 1}));
}

// ---- poses and assets --------------------------------------------------------------------

// A pose function for one test; the parts stand still again after it.
struct PoseFunctionFor {
    // The pose function is one setting shared by everything that poses parts, not a member of the
    // renderer. Resetting it in the destructor also covers a test that a failed ASSERT leaves
    // early.
    explicit PoseFunctionFor(PoseFunction f) { setPoseFunction(f); }
    ~PoseFunctionFor() { setPoseFunction(nullptr); }
    // A copy would clear the pose function when it was destroyed, while the first object's test
    // was still running.
    PoseFunctionFor(const PoseFunctionFor&) = delete;
    PoseFunctionFor& operator=(const PoseFunctionFor&) = delete;
};

Mat4 liftHead(std::string_view clip, float phase, std::string_view part, Vec3 pivot) {
    if (clip != "nod" || part != "head") return Mat4::identity();
    return Mat4::trs({0, phase + pivot.y, 0}, {}, Vec3::one());
}

TEST_F(RenderScene, PartsArePosedThroughThePoseFunction) {
    PoseFunctionFor scope(&liftHead);
    MeshRenderer& r = unit({0, 0, 10});
    r.clip = "nod";
    r.phase = 0.25f;
    renderer.render(engine, renderer.mainCamera(engine), 800, 600);
    const RenderList& list = renderer.list();
    ASSERT_EQ(list.batches().size(), 1u);
    ASSERT_EQ(list.batches()[0].instances.size(), 1u);
    EXPECT_EQ(backend.poses(), 2u) << "one matrix per part of the posed unit";
    // torso unposed at the object's place; head lifted by phase + pivot height
    const InstanceData& posed = list.batches()[0].instances[0];
    EXPECT_FLOAT_EQ(list.partMatrix(posed, 0).translation().y, 0);
    EXPECT_FLOAT_EQ(list.partMatrix(posed, 1).translation().y, 1.75f);
    // The part's matrix includes the unit's own place, so the depth of 10 comes from the object
    // and not from the pose function.
    EXPECT_FLOAT_EQ(list.partMatrix(posed, 1).translation().z, 10);

    r.clip.clear();  // no clip: the rest pose, the function is not asked
    frame();
    const InstanceData& still = list.batches()[0].instances[0];
    // An index of -1 marks an instance without poses. partMatrix must handle it by giving the
    // unit's own placement for each part.
    EXPECT_EQ(still.pose, -1);
    EXPECT_EQ(backend.poses(), 0u);
    EXPECT_FLOAT_EQ(list.partMatrix(still, 1).translation().y, 0);
}

namespace {
// Plays a clip as an animator does: a step of the phase each simulation frame, round and round.
class Nodder : public Component {
public:
    MeshRenderer* renderer = nullptr;
    float phase = 0;
    void update() override {
        phase += 1.0f / 48;  // a 0.8 s clip at 60 frames a second
        if (phase >= 1) phase -= 1;
        renderer->setAnimation(clipId("nod"), phase);
    }
};
}  // namespace

// Drawn faster than the simulation steps, a pose moves on between the frames' phases as
// positions do: every one of the pose cache's steps is seen, not only those the frames hit.
TEST_F(RenderScene, PosesAreDrawnBetweenTheLastTwoFramesPhases) {
    PoseFunctionFor scope(&liftHead);
    MeshRenderer& r = unit({0, 0, 10});
    auto& nod = r.gameObject().addComponent<Nodder>();
    nod.renderer = &r;
    std::vector<float> lifts;
    for (int i = 0; i < 144; ++i) {
        engine.tick(1.0f / 144);
        frame();
        const RenderList& list = renderer.list();
        const float lift = list.partMatrix(list.batches()[0].instances[0], 1).translation().y - 1.5f;
        if (i < 3) continue;  // the first frame is not due yet
        if (lifts.empty() || lift != lifts.back()) lifts.push_back(lift);
        // Between the frame before's phase and the last frame's, to the cache's rounding.
        float behind = nod.phase - lift;
        if (behind < -0.5f) behind += 1;
        EXPECT_GE(behind, -0.5f / 64 - 1e-4f) << "display frame " << i;
        EXPECT_LE(behind, 1.0f / 48 + 0.5f / 64 + 1e-4f) << "display frame " << i;
    }
    // 1.25 turns of the clip in that second: 80 of the cache's 1/64 steps, against the 60
    // phases the frames themselves hold.
    EXPECT_GE(lifts.size(), 75u);
}

TEST_F(RenderScene, AFedRendererIsDrawnInItsFeedsClipAndPhaseUntilHandedOwnOnes) {
    PoseFunctionFor scope(&liftHead);
    MeshRenderer& r = unit({0, 0, 10});
    r.clip = "nod";  // the template's, overruled by the feed
    r.phase = 0.5f;
    AnimationFeed feed;  // as an animator keeps it
    // The renderer keeps the address and reads the feed at every frame, so the feed has to live as
    // long as frames are drawn from it.
    r.setFeed(&feed);
    // Renders a new frame at each call and returns the height of part 1, the head. A change to the
    // feed therefore shows in the next call without anything else being done.
    auto headLift = [&] {
        frame();
        const RenderList& list = renderer.list();
        return list.partMatrix(list.batches()[0].instances[0], 1).translation().y;
    };
    EXPECT_FLOAT_EQ(headLift(), 0) << "a feed with no clip: the rest pose";
    feed.clip = clipId("nod");
    feed.phase = 0.25f;
    EXPECT_FLOAT_EQ(headLift(), 1.75f);
    feed.phase = 0.75f;  // the renderer itself is not told
    EXPECT_FLOAT_EQ(headLift(), 2.25f);
    r.setAnimation(clipId("nod"), 0.0f);  // its own from now on
    // Changed only to show that it no longer counts: following the feed would give 1.75, while the
    // renderer's own phase of 0 gives the bare pivot height of 1.5.
    feed.phase = 0.25f;
    EXPECT_FLOAT_EQ(headLift(), 1.5f);
}

// Moves the head by 10 per unit of phase. The large factor makes a small error in phase easy to
// measure: half a step of 1/128 becomes about 0.078.
Mat4 liftArm(std::string_view clip, float phase, std::string_view part, Vec3) {
    if (clip != "raise" || part != "head") return Mat4::identity();
    return Mat4::trs({0, 10 * phase, 0}, {}, Vec3::one());
}

TEST_F(RenderScene, PosesFollowThePhaseWithinAStepAndExactlyOutsideTheCycle) {
    PoseFunctionFor scope(&liftArm);
    struct Case {
        float phase;
        float tolerance;  // of the head's lift, 10 per unit of phase
    };
    // Within 0..1, kept poses are at most half a step (1/128) from the phase asked for;
    // outside it the pose is made for the phase itself.
    const Case cases[] = {{0.0f, 0}, {0.25f, 0}, {0.26f, 10.0f / 128}, {0.999f, 10.0f / 128},
                          {1.0f, 0}, {1.37f, 1e-5f}, {-0.4f, 1e-5f}};
    std::vector<MeshRenderer*> units;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        MeshRenderer& r = unit({static_cast<float>(i) - 3, 0, 12});
        r.clip = "raise";
        r.phase = cases[i].phase;
        units.push_back(&r);
    }
    for (int pass = 0; pass < 2; ++pass) {  // the second pass draws from kept poses
        frame();
        // Seven units need six poses of two matrices. Phase 0.26 shows the rounding: 0.26 * 64 =
        // 16.64 goes to step 17, which is phase 0.2656, so the head is lifted 2.656 instead of
        // 2.6, within the tolerance of 0.078.
        const RenderList& list = renderer.list();
        // Steps 0, 16, 17 and 64 (0.999 and 1 share it) kept, two made for their phase.
        EXPECT_EQ(backend.poses(), 6u * 2u) << "units at the same step share one copy of the pose";
        ASSERT_EQ(list.batches().size(), 1u);
        ASSERT_EQ(list.batches()[0].instances.size(), std::size(cases));
        for (const InstanceData& inst : list.batches()[0].instances) {
            // Undoes the placement at x = i - 3, so x = -3 is case 0 and x = 3 is case 6.
            const auto i = static_cast<std::size_t>(std::lround(inst.model.translation().x + 3));
            ASSERT_LT(i, std::size(cases));
            EXPECT_NEAR(list.partMatrix(inst, 1).translation().y, 10 * cases[i].phase, cases[i].tolerance + 1e-5f)
                << "phase " << cases[i].phase << ", pass " << pass;
            EXPECT_FLOAT_EQ(list.partMatrix(inst, 0).translation().y, 0) << "the torso does not move";
        }
    }
    // Another pose function: nothing kept from the old one is drawn.
    setPoseFunction(&liftHead);
    // The new function moves parts only for this clip, so the units have to switch to it for their
    // heads to lift.
    for (MeshRenderer* r : units) r->clip = "nod";
    frame();
    for (const InstanceData& inst : renderer.list().batches()[0].instances) {
        const auto i = static_cast<std::size_t>(std::lround(inst.model.translation().x + 3));
        // This function lifts by phase plus 1.5 and so rises by 1 per unit of phase, not 10; the
        // tolerance shrinks by the same factor.
        EXPECT_NEAR(renderer.list().partMatrix(inst, 1).translation().y, cases[i].phase + 1.5f, cases[i].tolerance / 10 + 1e-5f);
    }
}

TEST_F(RenderScene, MissingAssetsLogOnceAndDrawMagenta) {
    // Must exist before the first frame, since the errors are logged when the assets are first
    // asked for.
    LogCapture capture;
    unit({0, 0, 10}, "nowhere");
    unit({1, 0, 10}, "nowhere");
    unit({2, 0, 10}, "broken");
    unit({3, 0, 10}, "figure", "no_such_texture");
    // Four units ask for three bad names over three frames. Three errors in total show that
    // neither a second user of a name nor a later frame logs it again.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(capture.count(LogLevel::Error), 3);
    EXPECT_TRUE(capture.contains(LogLevel::Error, "no model 'nowhere'"));
    EXPECT_TRUE(capture.contains(LogLevel::Error, "broken.json:1"));
    EXPECT_TRUE(capture.contains(LogLevel::Error, "/indices/"));
    EXPECT_TRUE(capture.contains(LogLevel::Error, "no texture 'no_such_texture'"));
    // A bad asset must not make a unit vanish: all four are still drawn, with placeholders.
    EXPECT_EQ(renderer.stats().unitsDrawn, 4);
    const TextureId magenta = renderer.assets().placeholderTexture();
    const TextureLayer missing = renderer.assets().layer(magenta);
    ASSERT_FALSE(renderer.list().batches().empty());
    for (const auto& b : renderer.list().batches())
        for (const InstanceData& inst : b.instances) {
            // Units whose model is missing or broken land on the magenta layer too, although their
            // texture name is not at fault.
            EXPECT_EQ(b.textureArray, missing.array);
            EXPECT_EQ(inst.layer, missing.layer);
            EXPECT_EQ(layerColor(backend, inst, b.textureArray), Color::rgba8(255, 0, 255));
        }
    EXPECT_EQ(backend.textureNames()[magenta], "(missing)");
}

TEST(ModelFile, BadFilesNameTheFileLineAndField) {
    TempAssets assets;
    struct Case {
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        {R"({"shapes": []})", ": /parts:"},
        {R"({"parts": [{"positions": [0,0,0], "normals": [0,0,1], "indices": [0,0,0]}]})", ": /parts/0/name:"},
        {"{\"parts\": [{\"name\": \"a\",\n \"positions\": [0,0], \"normals\": [0,0,1], \"indices\": [0,0,0]}]}", "m.json:2: /parts/0/positions:"},
        {R"({"parts": [{"name": "a", "positions": [0,0,0], "normals": [], "indices": [0,0,0]}]})", ": /parts/0/normals:"},
        {R"({"parts": [{"name": "a", "positions": [0,0,0], "normals": [0,0,1], "indices": [0,0]}]})", ": /parts/0/indices"},
        {R"({"parts": [{"name": "a", "positions": [0,0,0], "normals": [0,0,1], "indices": [0,0,-1]}]})", ": /parts/0/indices/2:"},
        {R"({"parts": [{"name": "a", "pivot": [0, 1], "positions": [0,0,0], "normals": [0,0,1], "indices": [0,0,0]}]})", ": /parts/0/pivot"},
        {R"({"parts": [)", "m.json:1"},
    };
    for (const Case& c : cases) {
        assets.write("m.json", c.text);
        ModelAsset m;
        std::string error;
        EXPECT_FALSE(readModelFile(assets.root() + "/m.json", m, error)) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        EXPECT_NE(error.find("m.json:"), std::string::npos) << error;
    }
    // Reads a good model from the path that held the bad ones, so the earlier failures must leave
    // nothing behind.
    assets.write("m.json", kFigure);
    ModelAsset m;
    std::string error;
    ASSERT_TRUE(readModelFile(assets.root() + "/m.json", m, error)) << error;
    ASSERT_EQ(m.parts.size(), 2u);
    EXPECT_EQ(m.parts[1].name, "head");
    EXPECT_EQ(m.parts[1].pivot, (Vec3{0, 1.5f, 0}));
    EXPECT_EQ(m.parts[1].vertices[3].uv, (Vec2{1, 1}));
    // The vertex farthest from the origin is the head's (1, 2, 0), at sqrt(1 + 4).
    EXPECT_NEAR(m.radius, std::sqrt(5.0f), 1e-5f);
}

}  // namespace

// ---- see-through occluders -------------------------------------------------------------

TEST_F(RenderScene, ABuildingBetweenCameraAndTargetIsDrawnSeeThroughOthersStaySolid) {
    assets.write("models/box.json", R"({"parts": [{"name": "body", "pivot": [0, 0, 0],
      "positions": [-0.5,0,-0.5, 0.5,0,-0.5, 0.5,1,0.5, -0.5,1,0.5], "normals": [0,1,0, 0,1,0, 0,1,0, 0,1,0],
      "indices": [0, 1, 2, 0, 2, 3]}]})");
    GameObject& target = engine.createObject("Leader");
    target.setPosition({0, 0, 30});
    auto& fade = camera->gameObject().addComponent<OccluderFade>();
    fade.target = target.ref();
    auto building = [&](Vec3 at) -> MeshRenderer& {
        MeshRenderer& r = unit(at, "box");
        r.gameObject().setTag("Occluder");
        r.gameObject().setLocalScale({4, 6, 4});
        return r;
    };
    MeshRenderer& between = building({0, -2, 15});
    MeshRenderer& aside = building({12, -2, 15});
    MeshRenderer& untagged = unit({0, -2, 20}, "box");
    untagged.gameObject().setLocalScale({4, 6, 4});
    for (int i = 0; i < 10; ++i) frame();

    auto alphasIn = [](const std::vector<RenderList::Batch>& batches) {
        std::vector<float> a;
        for (const auto& b : batches)
            for (const auto& inst : b.instances) a.push_back(inst.tint.a);
        return a;
    };
    EXPECT_FLOAT_EQ(between.fade, fade.alpha);
    EXPECT_FLOAT_EQ(aside.fade, 1);
    EXPECT_FLOAT_EQ(untagged.fade, 1);  // only what carries the tag fades
    const std::vector<float> seeThrough = alphasIn(renderer.list().translucentBatches());
    ASSERT_EQ(seeThrough.size(), 1u);
    EXPECT_NEAR(seeThrough[0], fade.alpha, 1e-6);
    EXPECT_EQ(alphasIn(renderer.list().batches()).size(), 2u);

    // The target steps out from behind it: the building turns solid again.
    target.setPosition({-30, 0, 5});
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FLOAT_EQ(between.fade, 1);
    EXPECT_TRUE(alphasIn(renderer.list().translucentBatches()).empty());

    // Occluders that come later count, and one that went is no longer looked at.
    engine.remove(between.gameObject());
    engine.tick(kFrameStep);
    MeshRenderer& later = building({-15, -2, 2.5f});
    untagged.gameObject().setTag("Occluder");
    untagged.gameObject().setPosition({-21, -2, 3.5f});
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FLOAT_EQ(later.fade, fade.alpha) << "tagged after the first frames";
    EXPECT_FLOAT_EQ(untagged.fade, fade.alpha) << "given the tag after the first frames";
    EXPECT_FLOAT_EQ(aside.fade, 1);
}

TEST(SegmentHitsBox, CrossingsMissesAndEndsShort) {
    const Vec3 lo{-1, -1, -1}, hi{1, 1, 1};
    // The segment does not move in y or z, so for those axes only its fixed position inside the
    // box counts; x alone decides where it enters and leaves.
    EXPECT_TRUE(segmentHitsBox({-5, 0, 0}, {5, 0, 0}, lo, hi));
    EXPECT_FALSE(segmentHitsBox({-5, 2, 0}, {5, 2, 0}, lo, hi));    // passes above
    EXPECT_FALSE(segmentHitsBox({-5, 0, 0}, {-2, 0, 0}, lo, hi));   // stops short
    // Reaching the box is enough: the segment enters at y = 1 and ends at the centre without
    // coming out again.
    EXPECT_TRUE(segmentHitsBox({0, 5, 0}, {0, 0, 0}, lo, hi));      // ends inside
    // x stays at 3 all the way, so there is no crossing point with the x faces to compute. Being
    // outside that range must be enough to reject it, though y and z both pass through the box's
    // range.
    EXPECT_FALSE(segmentHitsBox({3, 0, 5}, {3, 0, -5}, lo, hi));    // parallel to a face, outside
}
