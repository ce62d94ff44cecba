#include "engine/nav/NeighbourGrid.h"

#include <algorithm>
#include <cmath>

namespace engine::nav {

namespace {
// A window wider than this (cells a side) would spend memory on an empty world; agents
// past it still work, through the border cells.
constexpr int kMaxWindowSide = 2048;
constexpr float kCoordLimit = 1e9f;
}  // namespace

void NeighbourGrid::clear(float cellSize) {
    invCell_ = cellSize > 0 ? 1.0f / cellSize : 1.0f;
    items_.clear();
}

int NeighbourGrid::cellOf(float v) const {
    float c = std::floor(v * invCell_);
    // Far-off or broken positions must not overflow the cell coordinates.
    if (!(c > -kCoordLimit)) c = -kCoordLimit;
    if (c > kCoordLimit) c = kCoordLimit;
    return static_cast<int>(c);
}

void NeighbourGrid::add(std::uint16_t id, float minX, float minZ, float maxX, float maxZ) {
    items_.push_back({id, cellOf(minX), cellOf(minZ), cellOf(maxX), cellOf(maxZ)});
}

int NeighbourGrid::windowIndex(int x, int z) const {
    x = std::clamp(x - originX_, 0, width_ - 1);
    z = std::clamp(z - originZ_, 0, height_ - 1);
    return z * width_ + x;
}

void NeighbourGrid::build() {
    entries_.clear();
    if (items_.empty()) {
        width_ = height_ = 0;
        cellStart_.assign(1, 0);
        return;
    }
    int minX = items_[0].x0, minZ = items_[0].z0, maxX = items_[0].x1, maxZ = items_[0].z1;
    for (const Item& it : items_) {
        minX = std::min(minX, it.x0);
        minZ = std::min(minZ, it.z0);
        maxX = std::max(maxX, it.x1);
        maxZ = std::max(maxZ, it.z1);
    }
    originX_ = minX;
    originZ_ = minZ;
    width_ = static_cast<int>(std::min<long long>(static_cast<long long>(maxX) - minX + 1, kMaxWindowSide));
    height_ = static_cast<int>(std::min<long long>(static_cast<long long>(maxZ) - minZ + 1, kMaxWindowSide));

    // Counting sort into cells, stable, so each cell holds its items in the order added.
    cellStart_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) + 1, 0);
    size_t total = 0;
    for (const Item& it : items_)
        for (int z = it.z0; z <= it.z1; ++z)
            for (int x = it.x0; x <= it.x1; ++x) {
                ++cellStart_[static_cast<size_t>(windowIndex(x, z)) + 1];
                ++total;
            }
    for (size_t i = 1; i < cellStart_.size(); ++i) cellStart_[i] += cellStart_[i - 1];
    entries_.resize(total);
    std::vector<int>& fill = cellStart_;  // advanced while filling, then shifted back
    for (const Item& it : items_)
        for (int z = it.z0; z <= it.z1; ++z)
            for (int x = it.x0; x <= it.x1; ++x)
                entries_[static_cast<size_t>(fill[static_cast<size_t>(windowIndex(x, z))]++)] = {x, z, it.x0, it.z0, it.id};
    for (size_t i = cellStart_.size() - 1; i > 0; --i) cellStart_[i] = cellStart_[i - 1];
    cellStart_[0] = 0;
}

int NeighbourGrid::query(float minX, float minZ, float maxX, float maxZ, std::uint16_t* ids, int maxIds) const {
    if (width_ == 0) return 0;
    const int x0 = cellOf(minX), z0 = cellOf(minZ), x1 = cellOf(maxX), z1 = cellOf(maxZ);
    int n = 0;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const int cell = windowIndex(x, z);
            const Entry* begin = entries_.data() + cellStart_[static_cast<size_t>(cell)];
            for (const Entry* e = entries_.data() + cellStart_[static_cast<size_t>(cell) + 1]; e != begin;) {
                --e;
                if (e->x != x || e->z != z) continue;
                // Rows go by z, each row by x: an item is met first in its cell at the
                // box's top-left corner of its cells, and only there is it new.
                if (x != std::max(e->x0, x0) || z != std::max(e->z0, z0)) continue;
                if (n >= maxIds) return n;
                ids[n++] = e->id;
            }
        }
    return n;
}

}  // namespace engine::nav
