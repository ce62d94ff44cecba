#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/TagHash.h"
#include "engine/math/Vec3.h"

namespace engine {

class Engine;
class GameObject;
struct TagList;

// The nearest-object search the game runs every step, answered exactly as the
// plain scan over the tag's active objects in creation order answers it: the
// smallest squared distance wins, and on equal distances the earlier object.
// Candidates must also be strictly inside `maxDistanceSquared`, differ from
// `exclude` and pass `accept`.
struct NearestQuery {
    Vec3 point;
    float maxDistanceSquared = INFINITY;
    const GameObject* exclude = nullptr;
    // Asked only of a candidate that would win otherwise, with `context`. A plain
    // function rather than a std::function: the search calls it in its inner loop.
    bool (*accept)(GameObject&, const void* context) = nullptr;  // none: every object qualifies
    const void* context = nullptr;
};

// The scan itself: the reference the index is tested against.
GameObject* nearestByScan(const Engine& engine, std::string_view tag, const NearestQuery& q);

// A uniform grid per tag over the root objects that carry it, rebuilt only when
// one of them was added, removed, switched or moved since the last build.
// Objects with a parent move with it unseen, so they are always checked directly.
class NearestIndex {
public:
    explicit NearestIndex(Engine& engine, float cellSize = 8.0f) : engine_(engine), cellSize_(cellSize) {}
    GameObject* nearest(std::string_view tag, const NearestQuery& q);
    // The tag's active objects with distance(position, point) < radius, in creation
    // order: what a scan over the tag's objects with that test keeps.
    void within(std::string_view tag, Vec3 point, float radius, std::vector<GameObject*>& out);
    std::uint64_t rebuilds() const { return rebuilds_; }
    // Off: every search is the plain scan (benchmarks compare the two).
    void setEnabled(bool on) { enabled_ = on; }

private:
    // What a search reads of a candidate, copied at the build: a root object's position
    // changes only through a move, and any move of the tag's objects forces a rebuild.
    struct Item {
        Vec3 position;
        GameObject* object;
        std::uint64_t creationIndex;
    };
    // One tag-list entry as the build's parallel read leaves it.
    struct Gathered {
        enum Kind : std::uint8_t { Skip, Loose, Placed };
        Vec3 position;
        GameObject* object;
        std::uint64_t creationIndex;
        Kind kind;
    };
    static constexpr int kGatherGrain = 128;
    struct Grid {
        std::uint64_t version = ~0ull;
        std::vector<Item> items;  // sorted by cell, creation order within a cell
        // Each cell's range in items: a dense table over the occupied extent when it
        // is of a sensible size (no hashing per cell visited), else a hash map.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> dense;
        std::unordered_map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> cells;
        std::vector<GameObject*> loose;
        // Scratch of the build, kept to avoid allocating each time.
        std::vector<Gathered> gathered;  // by index in the tag's list
        std::vector<Item> unsorted;
        std::vector<std::uint64_t> keys;
        std::vector<std::uint32_t> order;
        int minX = 0, maxX = -1, minZ = 0, maxZ = -1;
    };
    void rebuild(Grid& g, const TagList& list);
    // The tag's grid, rebuilt first if the tag changed; null when no object ever had it.
    Grid* grid(std::string_view tag);
    static const std::pair<std::uint32_t, std::uint32_t>* cellRange(const Grid& g, int x, int z);
    static std::uint64_t key(int x, int z) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
    }
    int cellOf(float v) const { return static_cast<int>(std::floor(v / cellSize_)); }

    Engine& engine_;
    float cellSize_;
    std::unordered_map<std::string, Grid, TagHash, std::equal_to<>> grids_;
    std::uint64_t rebuilds_ = 0;
    bool enabled_ = true;
};

// The search game code calls: through that engine's index.
GameObject* findNearest(Engine& engine, std::string_view tag, const NearestQuery& q);

}  // namespace engine
