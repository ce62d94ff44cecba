#pragma once

#include <cstdint>
#include <vector>

namespace engine::nav {

// The crowd's neighbour lookup: agents' footprints bucketed into square cells, rebuilt
// every step. A query lists the agents whose footprint shares a cell with a box, cell by
// cell (rows of z, each row by x), within a cell the agent added last first, each agent
// once, and stops at `maxIds`. That is the order and cut-off of Detour's proximity grid,
// so the crowd picks the same neighbours; the cells sit in one flat array instead of a
// hash of linked items, and a footprint that spans cells is taken in the first of its
// cells the box reaches instead of being searched for among those already listed.
//
// Each cell holds its entries already in query order and the cells of a row sit side
// by side, so a row of the box is one forward scan. An entry carries two bits, whether
// its cell is its footprint's first column and first row: inside the box's first
// column (row) every entry is new along that axis, past it only those bits say so.
class NeighbourGrid {
public:
    // Forgets every item; the next items go into cells of this size.
    void clear(float cellSize);
    void add(std::uint16_t id, float minX, float minZ, float maxX, float maxZ);
    // Instead of add(), for filling from several threads: `count` items, each then set once
    // by its place in the order add() would have given them.
    void setCount(int count);
    void set(int index, std::uint16_t id, float minX, float minZ, float maxX, float maxZ);
    // Sorts the items added since clear() into their cells: call before querying.
    void build();
    // Safe to call from several threads at once between builds.
    int query(float minX, float minZ, float maxX, float maxZ, std::uint16_t* ids, int maxIds) const;

private:
    struct Item {
        std::uint16_t id;
        int x0, z0, x1, z1;
    };
    // Beyond the window: border cells shared by far-off items, told apart by these.
    struct Far {
        std::int32_t x, z;    // the cell's own coordinates
        std::int32_t x0, z0;  // the item's first cell
    };
    static constexpr std::uint32_t kFirstColumn = 1u << 16, kFirstRow = 1u << 17;
    int cellOf(float v) const;
    int windowIndex(int x, int z) const;
    int queryBeyondWindow(int x0, int z0, int x1, int z1, std::uint16_t* ids, int maxIds) const;

    float invCell_ = 1;
    std::vector<Item> items_;
    // The window of cells held flat. When the items spread wider than it can hold, those
    // past it share its border cells and every query checks coordinates (`far_`).
    int originX_ = 0, originZ_ = 0, width_ = 0, height_ = 0;
    bool capped_ = false;
    std::vector<int> cellStart_;          // width * height + 1 offsets into entries_
    std::vector<std::uint32_t> entries_;  // id, kFirstColumn, kFirstRow
    std::vector<Far> far_;                // beside entries_, only when capped_
};

}  // namespace engine::nav
