#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/core/DrawnPoses.h"

using namespace engine;

namespace {

bool sameBits(const Placement& a, const Placement& b) {
    return a.position == b.position && a.active == b.active && a.version == b.version &&
           std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation) == 0 && a.scale == b.scale && a.parent == b.parent;
}

}  // namespace

// The whole array, drawn in one pass, is every copy drawn on its own: the pass blends
// only what the last records saw change, so a slot it forgets (a move two frames old,
// a slot moved again, a copy changed between frames) is drawn in the wrong place.
TEST(DrawnPoses, TheWholeArrayIsEachCopyAsDrawnOnItsOwn) {
    std::mt19937 rng(5);
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    auto unit = [&] { return static_cast<float>(rng() % 1000) / 1000.0f; };
    std::vector<Placement> placements(40);
    DrawnPoses drawn;
    std::uint64_t frame = 0;
    int blendedSlots = 0;
    for (int step = 0; step < 400; ++step) {
        ++frame;
        // New objects join now and then.
        if (chance(5)) placements.resize(placements.size() + 3);
        for (std::uint32_t i = 0; i < placements.size(); ++i) {
            Placement& p = placements[i];
            // Some move every frame, some every other frame as the crowd does, some rarely.
            const int every = 1 + static_cast<int>(i % 3);
            if (step % every != 0 && !chance(3)) continue;
            if (chance(40)) continue;
            p.position = p.position + Vec3{unit() - 0.5f, 0, unit() * 0.3f};
            if (chance(2)) p.position = p.position + Vec3{10, 0, 0};  // a jump
            if (chance(2)) p.active = !p.active;
            if (chance(10)) p.rotation = Quat::euler(0, unit() * 360, 0);
            p.version = p.version + 1;
        }
        if (chance(3)) drawn.restart(static_cast<std::uint32_t>(rng() % placements.size()));
        // Now and then no frame is recorded (nothing drew for a while).
        if (!chance(5)) drawn.record(placements, frame);
        // Moved between the frame and the drawing, by a tool or a load.
        if (chance(20)) {
            Placement& p = placements[rng() % placements.size()];
            p.position.y += 1;
            p.version = p.version + 1;
        }
        for (float blend : {0.0f, unit(), 0.999f}) {
            const std::vector<Placement>& all = drawn.blended(placements, frame, blend);
            ASSERT_EQ(all.size(), placements.size());
            for (std::uint32_t i = 0; i < placements.size(); ++i) {
                const Placement one = drawn.blendedAt(placements, i, frame, blend);
                ASSERT_TRUE(sameBits(all[i], one)) << "slot " << i << " at frame " << frame << ", blend " << blend;
                blendedSlots += !sameBits(one, placements[i]);
            }
        }
    }
    // Most copies were drawn between two places, not merely where they stand.
    EXPECT_GT(blendedSlots, 4000);
}
