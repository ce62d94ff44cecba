#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Placements.h"
#include "support/GameWorld.h"

using namespace engine;

namespace {
const char* const kPiece = R"({"name": "Box", "tag": "Occluder", "scale": [2, 2, 2]})";

std::string scene(int stride, const std::string& at) {
    return R"({"objects": [{"name": "Row", "position": [100, 0, 0], "components": [{"type": "Placements",
        "piece": "box", "stride": )" + std::to_string(stride) + R"(, "at": [)" + at + "]}]}]}";
}
}  // namespace

// Each copy lands where its numbers say, in the holder's space, and keeps what its numbers leave alone.
TEST(Placements, CopiesStandWhereTheirNumbersSay) {
    struct Case {
        int stride;
        const char* at;
        int copies;
        Vec3 secondPosition;  // world
        float secondYaw;
        Vec3 secondScale;
    } cases[] = {
        {3, "1, 0, 2, -3, 0.5, 4", 2, {97, 0.5f, 4}, 0, {2, 2, 2}},
        {4, "0, 0, 0, 0, 5, 0, 5, 90", 2, {105, 0, 5}, 90, {2, 2, 2}},
        {7, "0, 0, 0, 0, 1, 1, 1, 2, 0, 3, 180, 4, 5, 6", 2, {102, 0, 3}, 180, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        GameWorld w;
        w.assets.resource("box", kPiece);
        ASSERT_TRUE(w.load("s", scene(c.stride, c.at))) << w.lastError;
        GameObject* row = w.engine.find("Row");
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(static_cast<int>(row->children().size()), c.copies) << "stride " << c.stride;
        const GameObject* second = row->children()[1];
        EXPECT_EQ(second->tag(), "Occluder");
        const Vec3 p = second->position();
        EXPECT_NEAR(p.x, c.secondPosition.x, 1e-4) << "stride " << c.stride;
        EXPECT_NEAR(p.y, c.secondPosition.y, 1e-4) << "stride " << c.stride;
        EXPECT_NEAR(p.z, c.secondPosition.z, 1e-4) << "stride " << c.stride;
        const Vec3 forward = second->rotation() * Vec3{0, 0, 1};
        const float yaw = std::atan2(forward.x, forward.z) * 180.0f / 3.14159265f;
        EXPECT_NEAR(std::abs(yaw), c.secondYaw, 1e-2) << "stride " << c.stride;
        const Vec3 s = second->localScale();
        EXPECT_EQ(s.x, c.secondScale.x);
        EXPECT_EQ(s.y, c.secondScale.y);
        EXPECT_EQ(s.z, c.secondScale.z);
    }
}

// A list cut short, or a stride no copy has, makes nothing and says why, naming the holder.
TEST(Placements, ListsThatAreNoWholeNumberOfCopiesMakeNothing) {
    struct Case {
        int stride;
        const char* at;
    } cases[] = {{3, "1, 2, 3, 4"}, {7, "0, 0, 0, 0, 1, 1"}, {5, "0, 0, 0, 0, 0"}};
    for (const Case& c : cases) {
        GameWorld w;
        w.assets.resource("box", kPiece);
        LogCapture log;
        ASSERT_TRUE(w.load("s", scene(c.stride, c.at))) << w.lastError;
        EXPECT_TRUE(w.engine.find("Row")->children().empty()) << c.at;
        EXPECT_TRUE(log.contains(LogLevel::Error, "Placements on 'Row'")) << c.at;
    }
}

// A piece that places copies of itself stops at the nesting limit with an error, not a crash.
TEST(Placements, APieceThatCopiesItselfStopsWithAnError) {
    GameWorld w;
    w.assets.resource("loop", R"({"name": "Loop", "components": [{"type": "Placements", "piece": "loop", "at": [0, 0, 0]}]})");
    LogCapture log;
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "Row", "components": [{"type": "Placements", "piece": "loop",
        "at": [0, 0, 0]}]}]})"))
        << w.lastError;
    EXPECT_TRUE(log.contains(LogLevel::Error, "nest deeper than 8"));
    int depth = 0;
    for (const GameObject* o = w.engine.find("Row"); o && !o->children().empty(); o = o->children()[0]) ++depth;
    EXPECT_EQ(depth, Placements::kMaxDepth);
}
