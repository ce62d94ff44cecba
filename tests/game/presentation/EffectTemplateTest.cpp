#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "game/registerGame.h"
#include "support/TempAssets.h"

using namespace engine;

namespace {
int alive(Engine& engine, const std::string& name) {
    int n = 0;
    for (const auto& o : engine.objects())
        if (o->name() == name && !o->removalPending()) ++n;
    return n;
}

// An engine with the effect's camera and a renderer of the shipped models.
struct EffectView {
    Engine engine;
    render::NullBackend backend;
    render::Renderer renderer{backend, std::string(SHAMBLE_SOURCE_DIR) + "/assets"};
    explicit EffectView(const std::string& root) : engine(root) {
        game::registerGame(engine);
        GameObject& cam = engine.createObject("Camera");
        cam.setTag("MainCamera");
        cam.setPosition({0, 20, -11});
        cam.lookAt({0, 0, 0});
        cam.addComponent<render::Camera>();
    }
    // Every instance drawn, sorted by where it is.
    std::vector<Mat4> drawn() {
        renderer.render(engine, renderer.mainCamera(engine), 1280, 720);
        std::vector<Mat4> out;
        for (const auto* set : {&renderer.list().batches(), &renderer.list().translucentBatches()})
            for (const auto& b : *set)
                for (const auto& inst : b.instances) out.push_back(inst.model);
        std::sort(out.begin(), out.end(), [](const Mat4& a, const Mat4& b) {
            return std::lexicographical_compare(a.m + 12, a.m + 15, b.m + 12, b.m + 15);
        });
        return out;
    }
};

// The template with each burst written out as the objects it stands for: one child
// per piece, named as the burst names its pieces, each with the burst's components.
nlohmann::json splitBursts(const nlohmann::json& effect, int& pieces) {
    nlohmann::json out = effect;
    out["children"] = nlohmann::json::array();
    for (const auto& child : effect["children"]) {
        int n = 0;
        for (const auto& c : child["components"])
            if (c["type"] == "fxMotion") n = c.value("pieces", 0);
        if (n == 0) {
            out["children"].push_back(child);
            continue;
        }
        for (int i = 0; i < n; ++i, ++pieces) {
            nlohmann::json piece = child;
            piece["name"] = child["name"].get<std::string>() + std::to_string(i);
            for (auto& c : piece["components"]) c.erase("pieces");
            out["children"].push_back(piece);
        }
    }
    return out;
}
}  // namespace

// A burst drawn as one object looks as its pieces did as objects of their own: the same
// instances at the same places, turns and sizes through its life.
TEST(FeedbackEffects, ABurstDrawsWhereItsPiecesAsObjectsWould) {
    const std::string shipped = std::string(SHAMBLE_SOURCE_DIR) + "/assets";
    for (const char* path : {"FX/people_hit", "FX/Corpse_hit"}) {
        TempAssets split;
        int pieces = 0;
        std::ifstream file(shipped + "/resources/" + path + ".json");
        split.resource(path, splitBursts(nlohmann::json::parse(file), pieces).dump());
        ASSERT_GT(pieces, 1) << path << ": the effect has no burst";
        // Each run in an engine of its own.
        auto play = [&](const std::string& root) {
            EffectView view(root);
            std::vector<std::vector<Mat4>> frames;
            if (!view.engine.instantiate(view.engine.resources().load(path), {3.3f, 0, -1.7f}, {})) return frames;
            frames.push_back(view.drawn());  // just made, before its first step
            for (int frame = 1; frame <= 30; ++frame) {
                view.engine.tick(1.0f / 60);
                if (frame == 1 || frame == 12 || frame == 30) frames.push_back(view.drawn());
            }
            return frames;
        };
        const auto one = play(shipped), many = play(split.root());
        ASSERT_EQ(one.size(), 4u) << path;
        ASSERT_EQ(many.size(), 4u) << path;
        for (std::size_t f = 0; f < one.size(); ++f) {
            const std::vector<Mat4>& a = one[f];
            const std::vector<Mat4>& b = many[f];
            ASSERT_EQ(a.size(), b.size()) << path << " at " << f;
            ASSERT_GE(static_cast<int>(a.size()), pieces) << path << " at " << f;
            for (std::size_t i = 0; i < a.size(); ++i)
                for (int k = 0; k < 16; ++k) EXPECT_NEAR(a[i].m[k], b[i].m[k], 1e-4f) << path << " at " << f << " #" << i;
        }
    }
}

// The shipped feedback effects: however many play at once they cost the draw calls of
// one (their pieces share models and textures), and each removes itself.
TEST(FeedbackEffects, ManyCostTheDrawCallsOfOneAndAllRemoveThemselves) {
    EffectView view(std::string(SHAMBLE_SOURCE_DIR) + "/assets");
    Engine& engine = view.engine;
    render::Renderer& renderer = view.renderer;
    const char* effects[][2] = {{"FX/people_hit", "people_hit"}, {"FX/Corpse_hit", "Corpse_hit"},
                                {"FX/FX_getCoin", "FX_getCoin"}, {"FX/recruit", "recruit"}};

    auto drawCallsWith = [&](int copies) {
        for (const auto& e : effects) {
            Template t = engine.resources().load(e[0]);
            EXPECT_TRUE(t) << e[0];
            for (int i = 0; i < copies; ++i)
                engine.instantiate(t, {static_cast<float>(i % 20) * 0.5f - 5, 0, static_cast<float>(i / 20) * 0.5f - 3}, {});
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
