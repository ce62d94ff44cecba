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

void NeighbourGrid::setCount(int count) { items_.resize(static_cast<size_t>(std::max(count, 0))); }

void NeighbourGrid::set(int index, std::uint16_t id, float minX, float minZ, float maxX, float maxZ) {
    items_[static_cast<size_t>(index)] = {id, cellOf(minX), cellOf(minZ), cellOf(maxX), cellOf(maxZ)};
}

int NeighbourGrid::windowIndex(int x, int z) const {
    x = std::clamp(x - originX_, 0, width_ - 1);
    z = std::clamp(z - originZ_, 0, height_ - 1);
    return z * width_ + x;
}

void NeighbourGrid::build() {
    entries_.clear();
    far_.clear();
    capped_ = false;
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
    const long long spanX = static_cast<long long>(maxX) - minX + 1, spanZ = static_cast<long long>(maxZ) - minZ + 1;
    capped_ = spanX > kMaxWindowSide || spanZ > kMaxWindowSide;
    width_ = static_cast<int>(std::min<long long>(spanX, kMaxWindowSide));
    height_ = static_cast<int>(std::min<long long>(spanZ, kMaxWindowSide));

    // Counting sort into cells; filled from the last item back, so each cell lists its
    // items last added first, the order a query hands them out.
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
    if (capped_) far_.resize(total);
    std::vector<int>& fill = cellStart_;  // advanced while filling, then shifted back
    for (size_t k = items_.size(); k-- > 0;) {
        const Item& it = items_[k];
        for (int z = it.z0; z <= it.z1; ++z)
            for (int x = it.x0; x <= it.x1; ++x) {
                const size_t at = static_cast<size_t>(fill[static_cast<size_t>(windowIndex(x, z))]++);
                entries_[at] = it.id | (x == it.x0 ? kFirstColumn : 0u) | (z == it.z0 ? kFirstRow : 0u);
                if (capped_) far_[at] = {x, z, it.x0, it.z0};
            }
    }
    for (size_t i = cellStart_.size() - 1; i > 0; --i) cellStart_[i] = cellStart_[i - 1];
    cellStart_[0] = 0;
}

int NeighbourGrid::queryBeyondWindow(int x0, int z0, int x1, int z1, std::uint16_t* ids, int maxIds) const {
    int n = 0;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const int cell = windowIndex(x, z);
            const size_t end = static_cast<size_t>(cellStart_[static_cast<size_t>(cell) + 1]);
            for (size_t i = static_cast<size_t>(cellStart_[static_cast<size_t>(cell)]); i < end; ++i) {
                const Far& f = far_[i];
                if (f.x != x || f.z != z) continue;
                // Rows go by z, each row by x: an item is met first in its cell at the
                // box's top-left corner of its cells, and only there is it new.
                if (x != std::max(f.x0, x0) || z != std::max(f.z0, z0)) continue;
                ids[n] = static_cast<std::uint16_t>(entries_[i]);
                if (++n == maxIds) return n;
            }
        }
    return n;
}

int NeighbourGrid::query(float minX, float minZ, float maxX, float maxZ, std::uint16_t* ids, int maxIds) const {
    if (width_ == 0 || maxIds <= 0) return 0;
    const int x0 = cellOf(minX), z0 = cellOf(minZ), x1 = cellOf(maxX), z1 = cellOf(maxZ);
    if (capped_) return queryBeyondWindow(x0, z0, x1, z1, ids, maxIds);
    // Every item lies inside the window: cells of the box outside it are empty.
    const int cx0 = std::max(x0 - originX_, 0), cx1 = std::min(x1 - originX_, width_ - 1);
    const int cz0 = std::max(z0 - originZ_, 0), cz1 = std::min(z1 - originZ_, height_ - 1);
    if (cx0 > cx1 || cz0 > cz1) return 0;
    // In the first column (row) of the box's part of the window every entry is new along
    // x (z): its footprint starts there or before (nothing starts before the window).
    int n = 0;
    const std::uint32_t* e = entries_.data();
    for (int z = cz0; z <= cz1; ++z) {
        const int* row = cellStart_.data() + static_cast<size_t>(z) * static_cast<size_t>(width_);
        const std::uint32_t rowMask = z == cz0 ? 0u : kFirstRow;
        const int a = row[cx0], m = row[cx0 + 1], b = row[cx1 + 1];
        // Written always, counted only when new: whether an entry is new follows no
        // pattern a branch predictor could learn. n stays below maxIds at every write.
        for (int i = a; i < m; ++i) {
            ids[n] = static_cast<std::uint16_t>(e[i]);
            n += (e[i] & rowMask) == rowMask;
            if (n == maxIds) return n;
        }
        const std::uint32_t mask = rowMask | kFirstColumn;
        for (int i = m; i < b; ++i) {
            ids[n] = static_cast<std::uint16_t>(e[i]);
            n += (e[i] & mask) == mask;
            if (n == maxIds) return n;
        }
    }
    return n;
}

}  // namespace engine::nav
