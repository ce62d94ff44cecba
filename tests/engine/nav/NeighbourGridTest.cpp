#include <gtest/gtest.h>

#include <DetourProximityGrid.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/nav/NeighbourGrid.h"

using engine::nav::NeighbourGrid;

namespace {

struct Footprint {
    float x, z, r;
};

// Agents in one of the layouts the crowd meets: a packed horde, a sparse street,
// straddlers on cell borders, and some far outside the rest.
struct Layout {
    const char* name;
    int count;
    float spread;       // side of the square they stand in (m)
    float offset;       // where that square starts, on both axes
    float farShare;     // share placed thousands of cells away
    int maxIds;
};

std::vector<Footprint> place(const Layout& l, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(0, 1);
    std::vector<Footprint> out;
    for (int i = 0; i < l.count; ++i) {
        Footprint f{l.offset + u(gen) * l.spread, l.offset + u(gen) * l.spread, 0.2f + u(gen) * 0.8f};
        if (u(gen) < l.farShare) f.x += 9000 + u(gen) * 20, f.z -= 7000;
        out.push_back(f);
    }
    return out;
}

}  // namespace

// The crowd's choice of neighbours keeps Detour's: the same ids in the same order with the
// same cut-off, for every agent's query box and for boxes anywhere else, however the grid
// was filled.
TEST(NeighbourGrid, ListsWhatDetoursProximityGridListsInTheSameOrder) {
    const Layout layouts[] = {
        {"packed horde", 600, 12, 3, 0, 32},
        {"sparse street", 300, 200, -100, 0, 32},
        {"short lists", 400, 30, -7, 0, 5},
        {"beyond the window", 300, 40, 0, 0.3f, 32},
        {"one agent", 1, 1, 1.5f, 0, 32},
    };
    const float cell = 3.0f;
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        const std::vector<Footprint> agents = place(l, 7);
        dtProximityGrid* ref = dtAllocProximityGrid();
        ASSERT_TRUE(ref->init(static_cast<int>(agents.size()) * 4 + 4, cell));
        NeighbourGrid grid;
        grid.clear(cell);
        for (size_t i = 0; i < agents.size(); ++i) {
            const Footprint& f = agents[i];
            ref->addItem(static_cast<unsigned short>(i), f.x - f.r, f.z - f.r, f.x + f.r, f.z + f.r);
            grid.add(static_cast<std::uint16_t>(i), f.x - f.r, f.z - f.r, f.x + f.r, f.z + f.r);
        }
        grid.build();
        // Filled by index, last first, as workers may fill it: the same grid.
        NeighbourGrid byIndex;
        byIndex.clear(cell);
        byIndex.setCount(static_cast<int>(agents.size()));
        for (size_t i = agents.size(); i-- > 0;) {
            const Footprint& f = agents[i];
            byIndex.set(static_cast<int>(i), static_cast<std::uint16_t>(i), f.x - f.r, f.z - f.r, f.x + f.r, f.z + f.r);
        }
        byIndex.build();
        std::vector<Footprint> boxes = agents;
        for (Footprint& b : boxes) b.r = 4.8f;
        boxes.push_back({-5000, 3000, 4});  // over empty ground
        // Boxes of any size anywhere around the layout: across its edges, half outside,
        // off its corners, cell-aligned ones (a box edge on a cell edge).
        std::mt19937 gen(11);
        std::uniform_real_distribution<float> u(0, 1);
        for (int i = 0; i < 400; ++i) {
            float x = l.offset - 10 + u(gen) * (l.spread + 20), z = l.offset - 10 + u(gen) * (l.spread + 20);
            float r = 0.1f + u(gen) * 15;
            if (i % 8 == 0) x = std::round(x / cell) * cell + r, r = std::round(r / cell) * cell;
            boxes.push_back({x, z, r});
        }
        int compared = 0, full = 0;
        for (const Footprint& b : boxes) {
            const float range = b.r;
            unsigned short want[32];
            std::uint16_t got[32];
            int nw = ref->queryItems(b.x - range, b.z - range, b.x + range, b.z + range, want, l.maxIds);
            int ng = grid.query(b.x - range, b.z - range, b.x + range, b.z + range, got, l.maxIds);
            ASSERT_EQ(nw, ng) << "box at " << b.x << ", " << b.z;
            for (int i = 0; i < nw; ++i) ASSERT_EQ(want[i], got[i]) << "entry " << i;
            std::uint16_t filled[32];
            ASSERT_EQ(byIndex.query(b.x - range, b.z - range, b.x + range, b.z + range, filled, l.maxIds), ng);
            for (int i = 0; i < ng; ++i) ASSERT_EQ(filled[i], got[i]) << "entry " << i << " of the grid filled by index";
            compared += nw;
            full += nw == l.maxIds;
        }
        EXPECT_GT(compared, 0);
        if (std::string(l.name) == "packed horde" || std::string(l.name) == "short lists") {
            EXPECT_GT(full, 0) << "the layout should fill some lists to the cut-off";
        }
        dtFreeProximityGrid(ref);
    }
}

// A cleared grid forgets everything; a rebuilt one holds only what came after.
TEST(NeighbourGrid, ClearForgetsTheItemsBefore) {
    NeighbourGrid grid;
    grid.clear(3);
    grid.add(1, 0, 0, 1, 1);
    grid.build();
    std::uint16_t ids[4];
    ASSERT_EQ(grid.query(-1, -1, 2, 2, ids, 4), 1);
    grid.clear(3);
    grid.build();
    EXPECT_EQ(grid.query(-1, -1, 2, 2, ids, 4), 0);
    grid.clear(3);
    grid.add(2, 10, 10, 11, 11);
    grid.build();
    EXPECT_EQ(grid.query(-1, -1, 2, 2, ids, 4), 0);
    ASSERT_EQ(grid.query(9, 9, 12, 12, ids, 4), 1);
    EXPECT_EQ(ids[0], 2);
}
