#include "engine/physics/TriggerWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Workers.h"

namespace engine::physics {

namespace {

// Marks an id in slotOfId_ that has no body: id 0 and removed ones.
constexpr std::uint32_t kNoSlot = std::numeric_limits<std::uint32_t>::max();
// Cell coordinates are packed 21 bits per axis; with 4 m cells that is +-4000 km.
constexpr std::int32_t kCellLimit = 1 << 20;

// The offset makes each coordinate non-negative so it fits its 21 bits: -1 becomes 1048575, and
// the largest, kCellLimit - 1, becomes 2^21 - 1. Coordinates must already be clamped by
// cellCoord(), or they would spill into the next axis.
std::uint64_t packCell(std::int32_t x, std::int32_t y, std::int32_t z) {
    auto bits = [](std::int32_t v) { return static_cast<std::uint64_t>(v + kCellLimit); };
    return bits(x) | (bits(y) << 21) | (bits(z) << 42);
}

// Spreads a pair key over all 64 bits. The set indexes by the low bits, which in a raw key come
// from the second id alone, so pairs sharing that collider would crowd together.
std::uint64_t mix(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Strict, like the narrow phase: boxes that only touch cannot hold overlapping shapes.
template <class A, class B>
bool boundsOverlap(const A& a, const B& b) {
    return a.boundsMin.x < b.boundsMax.x && b.boundsMin.x < a.boundsMax.x && a.boundsMin.y < b.boundsMax.y &&
           b.boundsMin.y < a.boundsMax.y && a.boundsMin.z < b.boundsMax.z && b.boundsMin.z < a.boundsMax.z;
}

}  // namespace

// ---- PairSet ----

void TriggerWorld::PairSet::clear() {
    if (size_ == 0) return;
    // Key 0 means an empty entry; no real pair has it, since ids start at 1. The table keeps its
    // size for the next step.
    for (Entry& e : entries_) e.key = 0;
    size_ = 0;
}

bool TriggerWorld::PairSet::contains(std::uint64_t key, std::uint32_t epochA, std::uint32_t epochB) const {
    if (entries_.empty()) return false;
    std::size_t mask = entries_.size() - 1;
    for (std::size_t i = mix(key) & mask;; i = (i + 1) & mask) {
        const Entry& e = entries_[i];
        if (e.key == 0) return false;
        // The same pair with another epoch counts as absent: one of the two was switched off
        // since, so the contact is a new one.
        if (e.key == key) return e.epochA == epochA && e.epochB == epochB;
    }
}

void TriggerWorld::PairSet::insert(std::uint64_t key, std::uint32_t epochA, std::uint32_t epochB) {
    // Keeps the table at most half full, so the probing loops here and in contains() always reach
    // an empty entry. It also makes the first table: with 64 entries, the 33rd insert doubles it.
    if ((size_ + 1) * 2 > entries_.size()) grow();
    std::size_t mask = entries_.size() - 1;
    for (std::size_t i = mix(key) & mask;; i = (i + 1) & mask) {
        Entry& e = entries_[i];
        if (e.key == 0) {
            e = {key, epochA, epochB};
            ++size_;
            return;
        }
        if (e.key == key) {
            e.epochA = epochA;
            e.epochB = epochB;
            return;
        }
    }
}

void TriggerWorld::PairSet::grow() {
    std::vector<Entry> old;
    old.swap(entries_);
    // Sizes are 64 times a power of two, as the index mask needs. Every entry is inserted afresh
    // because its place depends on the mask, and insert() counts size_ up again from 0.
    entries_.assign(std::max<std::size_t>(64, old.size() * 2), Entry{});
    size_ = 0;
    for (const Entry& e : old) {
        if (e.key != 0) insert(e.key, e.epochA, e.epochB);
    }
}

// ---- TriggerWorld ----

TriggerWorld::TriggerWorld(float cellSize) : cellSize_(4.0f), invCellSize_(0.25f) {
    slotOfId_.push_back(kNoSlot);  // id 0
    // A size it rejects leaves the 4 and 0.25 set above in force.
    setCellSize(cellSize);
}

void TriggerWorld::setCellSize(float size) {
    // Written as a negation so that NaN is refused too.
    if (!(size > 0) || !std::isfinite(size)) {
        log::warning("TriggerWorld: cell size must be positive, keeping " + std::to_string(cellSize_));
        return;
    }
    cellSize_ = size;
    invCellSize_ = 1.0f / size;
}

// Gives null for id 0, unknown and removed ids, which makes the setters below do nothing for them.
// The pointer goes stale when add() grows bodies_.
TriggerWorld::Body* TriggerWorld::find(ColliderId id) {
    if (id == 0 || id >= slotOfId_.size() || slotOfId_[id] == kNoSlot) return nullptr;
    return &bodies_[slotOfId_[id]];
}

const TriggerWorld::Body* TriggerWorld::find(ColliderId id) const {
    return const_cast<TriggerWorld*>(this)->find(id);
}

void TriggerWorld::replace(Body& body) { body.world = place(body.shape, body.pose); }

ColliderId TriggerWorld::add(const Shape& shape, bool isTrigger, std::uint64_t userData) {
    // The counter has wrapped round to 0, and going on would hand out ids again.
    if (nextId_ == 0) {
        log::error("TriggerWorld: collider ids exhausted");
        return 0;
    }
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(bodies_.size());
        bodies_.emplace_back();
    }
    // One entry is pushed for each id given out, so slotOfId_ is indexed by the id itself. Slots
    // are reused but ids are not, so an old pair in contacts_ cannot be taken for a new body.
    ColliderId id = nextId_++;
    slotOfId_.push_back(slot);
    Body& b = bodies_[slot];
    b = Body{};
    b.id = id;
    b.enabled = true;
    b.trigger = isTrigger;
    b.userData = userData;
    b.shape = shape;
    // Placed with the default pose until setPose() is called.
    replace(b);
    return id;
}

void TriggerWorld::remove(ColliderId id) {
    if (!find(id)) return;
    std::uint32_t slot = slotOfId_[id];
    // The slot stays in bodies_, so the other slot numbers hold. buildGrid() passes over it by its
    // id of 0 until add() takes it again.
    bodies_[slot] = Body{};
    freeSlots_.push_back(slot);
    slotOfId_[id] = kNoSlot;
}

bool TriggerWorld::contains(ColliderId id) const { return find(id) != nullptr; }

void TriggerWorld::setEnabled(ColliderId id, bool on) {
    Body* b = find(id);
    if (!b || b->enabled == on) return;
    // Contacts are stored with the epochs of both bodies, so raising it here ends the old ones:
    // switched off and on again between two steps, a body that still overlaps is reported anew.
    if (!on) ++b->epoch;
    b->enabled = on;
}

bool TriggerWorld::enabled(ColliderId id) const {
    const Body* b = find(id);
    return b && b->enabled;
}

void TriggerWorld::setTrigger(ColliderId id, bool isTrigger) {
    if (Body* b = find(id)) b->trigger = isTrigger;
}

bool TriggerWorld::isTrigger(ColliderId id) const {
    const Body* b = find(id);
    return b && b->trigger;
}

// Writes only this id's body, so calls for different ids may run on several workers as long as no
// body is added or removed meanwhile.
void TriggerWorld::setPose(ColliderId id, Vec3 position, Quat rotation, Vec3 scale) {
    if (Body* b = find(id)) {
        b->pose = {position, rotation, scale};
        replace(*b);
    }
}

bool TriggerWorld::inContact(ColliderId a, ColliderId b) const {
    const Body* x = find(a);
    const Body* y = find(b);
    if (!x || !y || x == y || !x->enabled || !y->enabled) return false;
    if (x->id > y->id) std::swap(x, y);
    const std::uint64_t key = (static_cast<std::uint64_t>(x->id) << 32) | y->id;
    return contacts_.contains(key, x->epoch, y->epoch);
}

std::uint64_t TriggerWorld::userData(ColliderId id) const {
    const Body* b = find(id);
    return b ? b->userData : 0;
}

std::size_t TriggerWorld::bucketOf(std::uint64_t cell) const {
    // Takes the top bits of the product as the bucket: with 16 buckets the shift is 60, which
    // leaves 0 to 15.
    return static_cast<std::size_t>((cell * 0x9E3779B97F4A7C15ULL) >> bucketShift_);
}

std::int32_t TriggerWorld::cellCoord(float v) const {
    float c = std::floor(v * invCellSize_);
    // Clamped while still a float, because converting a value out of int range is undefined.
    // Far-off colliders end up sharing border cells, where the bounds and shape tests still tell
    // them apart.
    c = std::clamp(c, static_cast<float>(-kCellLimit), static_cast<float>(kCellLimit - 1));
    return static_cast<std::int32_t>(c);
}

// Counting sort of (cell, collider) entries into hash buckets: two passes over
// the colliders and no allocation once the vectors have grown.
void TriggerWorld::buildGrid() {
    gridSlots_.clear();
    largeSlots_.clear();
    items_.resize(bodies_.size());
    // Each collider's cells depend on it alone: worked out on the workers, gathered in slot order.
    parallelFor(static_cast<int>(bodies_.size()), kItemGrain, [this](int from, int to, int) {
        for (int i = from; i < to; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            const Body& b = bodies_[slot];
            GridItem& item = items_[slot];
            // Set first, so a slot skipped by the next check keeps no placement from an earlier
            // step. Bodies with NaN or infinite bounds stay out of the step this way.
            item.placement = kOutOfStep;
            if (b.id == 0 || !b.enabled || !finite(b.world.boundsMin) || !finite(b.world.boundsMax)) continue;
            item.boundsMin = b.world.boundsMin;
            item.boundsMax = b.world.boundsMax;
            item.trigger = b.trigger;
            item.lo[0] = cellCoord(item.boundsMin.x);
            item.lo[1] = cellCoord(item.boundsMin.y);
            item.lo[2] = cellCoord(item.boundsMin.z);
            item.hi[0] = cellCoord(item.boundsMax.x);
            item.hi[1] = cellCoord(item.boundsMax.y);
            item.hi[2] = cellCoord(item.boundsMax.z);
            // 64 bits are enough: at most 2^21 cells on each axis make 2^63.
            std::uint64_t cells = 1;
            for (int k = 0; k < 3; ++k) cells *= static_cast<std::uint64_t>(item.hi[k] - item.lo[k] + 1);
            item.cells = cells;
            item.placement = cells > static_cast<std::uint64_t>(kMaxCellsPerCollider) ? kLarge : kInGrid;
        }
    });
    std::size_t total = 0;
    for (std::uint32_t slot = 0; slot < items_.size(); ++slot) {
        const GridItem& item = items_[slot];
        if (item.placement == kLarge) {
            largeSlots_.push_back(slot);
        } else if (item.placement == kInGrid) {
            gridSlots_.push_back(slot);
            total += item.cells;
        }
    }

    // At least two buckets per entry keep cells from sharing one too often, and a power of two is
    // what the shift in bucketOf() needs. For 20 entries: 40, rounded up to 64, shift 58.
    std::size_t buckets = std::bit_ceil(std::max<std::size_t>(16, total * 2));
    bucketShift_ = 64 - std::countr_zero(buckets);
    bucketEnd_.assign(buckets, 0);
    cellEntries_.resize(total);

    auto forEachCell = [](const GridItem& r, auto&& fn) {
        for (std::int32_t z = r.lo[2]; z <= r.hi[2]; ++z)
            for (std::int32_t y = r.lo[1]; y <= r.hi[1]; ++y)
                for (std::int32_t x = r.lo[0]; x <= r.hi[0]; ++x) fn(packCell(x, y, z));
    };
    for (std::uint32_t slot : gridSlots_)
        forEachCell(items_[slot], [&](std::uint64_t cell) { ++bucketEnd_[bucketOf(cell)]; });
    // Turns counts into starting offsets: counts 2, 0, 3 become 0, 2, 2. After the filling below
    // they read 2, 2, 5, the ends, and each bucket starts where the one before it ends.
    std::uint32_t running = 0;
    for (std::uint32_t& n : bucketEnd_) {
        std::uint32_t count = n;
        n = running;
        running += count;
    }
    // Filling advances each bucket's start to its end.
    for (std::uint32_t slot : gridSlots_)
        forEachCell(items_[slot], [&](std::uint64_t cell) { cellEntries_[bucketEnd_[bucketOf(cell)]++] = {cell, slot}; });
}

// Collects the overlaps of one trigger from the grid. It reads shared data and writes only to
// found, which belongs to the calling worker. A pair is counted in a single cell: if this trigger
// spans x 0 to 2 and the other 1 to 3, they share 1 and 2, and only x = 1 counts, with y and z
// alike.
void TriggerWorld::queryGrid(std::uint32_t slot, std::vector<SlotPair>& found) const {
    const GridItem& self = items_[slot];
    for (std::int32_t z = self.lo[2]; z <= self.hi[2]; ++z) {
        for (std::int32_t y = self.lo[1]; y <= self.hi[1]; ++y) {
            for (std::int32_t x = self.lo[0]; x <= self.hi[0]; ++x) {
                std::uint64_t cell = packCell(x, y, z);
                std::size_t bucket = bucketOf(cell);
                std::uint32_t begin = bucket == 0 ? 0 : bucketEnd_[bucket - 1];
                std::uint32_t end = bucketEnd_[bucket];
                for (std::uint32_t e = begin; e < end; ++e) {
                    const CellEntry& entry = cellEntries_[e];
                    std::uint32_t other = entry.slot;
                    // Different cells can hash to the same bucket, so the full cell is compared as
                    // well.
                    if (entry.cell != cell || other == slot) continue;
                    const GridItem& o = items_[other];
                    // Two triggers find each other; the lower slot speaks for the pair.
                    if (o.trigger && other < slot) continue;
                    // A pair shares several cells when both span them; only the cell at
                    // the low corner of their shared range counts it.
                    if (x != std::max(self.lo[0], o.lo[0]) || y != std::max(self.lo[1], o.lo[1]) ||
                        z != std::max(self.lo[2], o.lo[2]))
                        continue;
                    // The cheap bounds test comes before the exact one.
                    if (!boundsOverlap(self, o)) continue;
                    if (overlaps(bodies_[slot].world, bodies_[other].world)) found.push_back({slot, other});
                }
            }
        }
    }
}

// Large colliders are few (zones spanning a level); a linear pass each is cheaper
// than filling hundreds of cells.
void TriggerWorld::queryLarge(std::uint32_t slot, std::vector<Contact>& entered) {
    const GridItem& self = items_[slot];
    for (std::uint32_t other = 0; other < items_.size(); ++other) {
        const GridItem& o = items_[other];
        if (other == slot || o.placement == kOutOfStep) continue;
        // Two large colliders would meet in both of their passes; the lower slot takes the pair.
        // Large colliders have no grid entries, so queryGrid() does not find them a second time.
        if (o.placement == kLarge && other < slot) continue;
        // queryGrid() runs for triggers only, but this pass also runs for large solids, so the
        // rule that one of the two must be a trigger is checked here.
        if (!self.trigger && !o.trigger) continue;
        if (!boundsOverlap(self, o)) continue;
        touch(slot, other, entered);
    }
}

void TriggerWorld::touch(std::uint32_t slotA, std::uint32_t slotB, std::vector<Contact>& entered) {
    if (!overlaps(bodies_[slotA].world, bodies_[slotB].world)) return;
    record(slotA, slotB, entered);
}

void TriggerWorld::record(std::uint32_t slotA, std::uint32_t slotB, std::vector<Contact>& entered) {
    const Body* a = &bodies_[slotA];
    const Body* b = &bodies_[slotB];
    // Ordered by id so the key is the same whichever side found the pair, and from step to step.
    if (a->id > b->id) std::swap(a, b);
    std::uint64_t key = (static_cast<std::uint64_t>(a->id) << 32) | b->id;
    // Every current overlap is kept for the next step's comparison, but only one missing from the
    // last step's set is reported.
    scratch_.insert(key, a->epoch, b->epoch);
    if (!contacts_.contains(key, a->epoch, b->epoch)) entered.push_back({a->id, b->id, a->userData, b->userData});
}

void TriggerWorld::step(std::vector<Contact>& entered) {
    entered.clear();
    scratch_.clear();
    buildGrid();
    // The triggers' searches only read the grid, so they run on the workers; each pair is
    // found by one trigger only, and the bookkeeping after them gives the same sets and
    // the same sorted list whatever the split.
    found_.resize(static_cast<std::size_t>(workerCount()));
    // Emptied but not freed, so the lists keep their memory between steps.
    for (auto& f : found_) f.clear();
    parallelFor(static_cast<int>(gridSlots_.size()), kQueryGrain, [this](int b, int e, int worker) {
        std::vector<SlotPair>& found = found_[static_cast<std::size_t>(worker)];
        for (int i = b; i < e; ++i) {
            const std::uint32_t slot = gridSlots_[static_cast<std::size_t>(i)];
            if (bodies_[slot].trigger) queryGrid(slot, found);
        }
    });
    for (const auto& found : found_)
        for (const SlotPair& p : found) record(p.a, p.b, entered);
    for (std::uint32_t slot : largeSlots_) queryLarge(slot, entered);
    // This step's pairs become the ones the next step compares with. A pair that no longer
    // overlaps is simply not among them, so it is reported again if it comes back.
    std::swap(contacts_, scratch_);
    // Sorting by ids removes the order in which the workers happened to find the pairs.
    std::sort(entered.begin(), entered.end(),
              [](const Contact& l, const Contact& r) { return l.a != r.a ? l.a < r.a : l.b < r.b; });
}

}  // namespace engine::physics
