#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"
#include "engine/physics/Overlap.h"

namespace engine::physics {

// Handles are never reused within one world: they count up from 1 in creation
// order, so comparing two ids compares their creation order. 0 is no collider.
// Calls with 0 or a removed id do nothing (queries return false / 0), the same
// way a reference to a removed object counts as none.
using ColliderId = std::uint32_t;

// A pair that began overlapping. a was created before b.
struct Contact {
    ColliderId a = 0, b = 0;
    std::uint64_t userA = 0, userB = 0;
    bool operator==(const Contact&) const = default;
};

// Trigger contacts between colliders. A pair is reported once, on the step in
// which it starts to overlap, when at least one of the two is a trigger; a pair
// that stays in contact is not reported again. Disabling or removing a collider
// ends its contacts at once, so re-enabling it inside a volume is a new contact.
//
// The broadphase is a hashed uniform grid rebuilt every step; triggers look up
// their neighbours in it, so solids cost only their insertion. Colliders that
// cover more cells than kMaxCellsPerCollider (level-wide zones) skip the grid
// and are tested against every collider instead.
class TriggerWorld {
public:
    static constexpr int kMaxCellsPerCollider = 256;

    explicit TriggerWorld(float cellSize = 4.0f);

    // The new collider is enabled, at the origin with unit scale.
    ColliderId add(const Shape& shape, bool isTrigger, std::uint64_t userData);
    void remove(ColliderId id);
    bool contains(ColliderId id) const;

    void setEnabled(ColliderId id, bool on);
    bool enabled(ColliderId id) const;
    void setTrigger(ColliderId id, bool isTrigger);
    bool isTrigger(ColliderId id) const;
    // World pose of the owner; see place() for how scale applies to each shape.
    void setPose(ColliderId id, Vec3 position, Quat rotation, Vec3 scale = Vec3::one());
    std::uint64_t userData(ColliderId id) const;

    // Clears `entered` and fills it with the pairs that began overlapping since the
    // last step, sorted by (a, b).
    void step(std::vector<Contact>& entered);

    // Pairs in contact as of the last step.
    std::size_t contactCount() const { return contacts_.size(); }
    // Whether the two overlapped at the last step and neither was disabled since: a pair
    // that stays in contact is reported once, so a hit that repeats asks here.
    bool inContact(ColliderId a, ColliderId b) const;
    std::size_t colliderCount() const { return bodies_.size() - freeSlots_.size(); }

    float cellSize() const { return cellSize_; }
    // Ignored unless positive and finite.
    void setCellSize(float size);

    // Only a setting kept for game code; nothing here falls.
    Vec3 gravity() const { return gravity_; }

private:
    struct Body {
        ColliderId id = 0;  // 0: free slot
        bool enabled = false;
        bool trigger = false;
        // Bumped when the collider is disabled, so contacts remembered from before
        // no longer match it.
        std::uint32_t epoch = 0;
        std::uint64_t userData = 0;
        Shape shape;
        Pose pose;
        WorldShape world;
    };

    // What the grid passes need of a collider, packed apart from the Body so the
    // neighbour scans stay in cache.
    enum : std::uint8_t { kOutOfStep, kInGrid, kLarge };
    struct GridItem {
        Vec3 boundsMin, boundsMax;
        std::int32_t lo[3], hi[3];  // cells covered
        std::uint64_t cells;        // how many
        std::uint8_t placement;     // kOutOfStep, kInGrid or kLarge
        bool trigger;
    };

    struct CellEntry {
        std::uint64_t cell;
        std::uint32_t slot;
    };

    // Open-addressing set of pair keys with the epochs the pair was seen with.
    // Cleared and refilled every step, never erased from, so it needs no tombstones.
    class PairSet {
    public:
        void clear();
        bool contains(std::uint64_t key, std::uint32_t epochA, std::uint32_t epochB) const;
        void insert(std::uint64_t key, std::uint32_t epochA, std::uint32_t epochB);
        std::size_t size() const { return size_; }

    private:
        struct Entry {
            std::uint64_t key = 0;  // 0: empty; a real key always has a >= 1 in its high half
            std::uint32_t epochA = 0, epochB = 0;
        };
        void grow();
        std::vector<Entry> entries_;
        std::size_t size_ = 0;
    };

    Body* find(ColliderId id);
    const Body* find(ColliderId id) const;
    void replace(Body& body);
    std::int32_t cellCoord(float v) const;
    std::size_t bucketOf(std::uint64_t cell) const;
    void buildGrid();
    struct SlotPair {
        std::uint32_t a, b;
    };
    static constexpr int kQueryGrain = 128;
    static constexpr int kItemGrain = 128;
    // Appends the pairs in overlap that `slot` speaks for; reads only.
    void queryGrid(std::uint32_t slot, std::vector<SlotPair>& found) const;
    void queryLarge(std::uint32_t slot, std::vector<Contact>& entered);
    void touch(std::uint32_t slotA, std::uint32_t slotB, std::vector<Contact>& entered);
    // A pair known to overlap: remembered for this step, reported if it is new.
    void record(std::uint32_t slotA, std::uint32_t slotB, std::vector<Contact>& entered);

    float cellSize_;
    float invCellSize_;
    Vec3 gravity_{0, -9.81f, 0};

    std::vector<Body> bodies_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::uint32_t> slotOfId_;  // by id; grows by 4 bytes per collider ever added
    ColliderId nextId_ = 1;

    // Per-step scratch, kept to avoid allocating once warmed up.
    std::vector<GridItem> items_;  // by slot
    std::vector<std::uint32_t> gridSlots_;
    std::vector<std::uint32_t> largeSlots_;
    std::vector<CellEntry> cellEntries_;
    std::vector<std::uint32_t> bucketEnd_;
    std::vector<std::vector<SlotPair>> found_;  // per worker
    int bucketShift_ = 64;

    PairSet contacts_;   // as of the last step
    PairSet scratch_;    // being filled by this step
};

}  // namespace engine::physics
