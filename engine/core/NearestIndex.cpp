#include "engine/core/NearestIndex.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Workers.h"

namespace engine {

namespace {
struct Best {
    GameObject* object = nullptr;
    float d2 = INFINITY;
    std::uint64_t creationIndex = 0;
    // The distance first, from the copied position: most candidates lose on it, and
    // then the object itself is never touched.
    void offer(Vec3 position, GameObject* o, std::uint64_t creation, const NearestQuery& q) {
        const float d = distanceSquared(position, q.point);
        // The scan keeps the earlier object on a tie: creation order decides.
        if (!(d < d2 || (d == d2 && object && creation < creationIndex))) return;
        if (!(d < q.maxDistanceSquared)) return;
        if (o == q.exclude || !o->activeInHierarchy() || !o->alive()) return;
        if (q.accept && !q.accept(*o, q.context)) return;
        object = o;
        d2 = d;
        creationIndex = creation;
    }
};
}  // namespace

GameObject* nearestByScan(const Engine& engine, std::string_view tag, const NearestQuery& q) {
    const TagList* list = engine.tagList(tag);
    if (!list) return nullptr;
    GameObject* best = nullptr;
    float bestD2 = INFINITY;
    for (GameObject* o : list->objects) {
        if (!o->activeInHierarchy() || !o->alive()) continue;
        const float d = distanceSquared(o->position(), q.point);
        if (d < bestD2 && o != q.exclude && d < q.maxDistanceSquared && (!q.accept || q.accept(*o, q.context))) {
            best = o;
            bestD2 = d;
        }
    }
    return best;
}

void NearestIndex::rebuild(Grid& g, const TagList& list) {
    ++rebuilds_;
    g.version = list.version;
    g.items.clear();
    g.cells.clear();
    g.dense.clear();
    g.loose.clear();
    g.unsorted.clear();
    g.keys.clear();
    g.minX = g.minZ = INT32_MAX;
    g.maxX = g.maxZ = INT32_MIN;
    // Reading the scattered objects is the cost, and each read is its own: the workers
    // copy what the build needs into a packed array, then one pass in list order sorts
    // it out, so the result is the serial one whatever the split.
    const size_t listed = list.objects.size();
    g.gathered.resize(listed);
    parallelFor(static_cast<int>(listed), kGatherGrain, [&](int b, int e, int) {
        constexpr int kAhead = 8;  // ask for the objects a few ahead while this one is read
        for (int i = b; i < e; ++i) {
            if (i + kAhead < e) {
                const char* next = reinterpret_cast<const char*>(list.objects[static_cast<size_t>(i + kAhead)]);
                __builtin_prefetch(next);
                __builtin_prefetch(next + 64);
                __builtin_prefetch(next + 128);
            }
            GameObject* o = list.objects[static_cast<size_t>(i)];
            Gathered& out = g.gathered[static_cast<size_t>(i)];
            out.object = o;
            if (!o->activeInHierarchy() || !o->alive()) {
                out.kind = Gathered::Skip;
            } else if (o->parent()) {
                out.kind = Gathered::Loose;  // its position may fill the parent's cached matrix: not here
            } else {
                out.position = o->position();
                out.creationIndex = o->creationIndex();
                out.kind = std::isfinite(out.position.x) && std::isfinite(out.position.z) ? Gathered::Placed : Gathered::Loose;
            }
        }
    });
    for (const Gathered& in : g.gathered) {
        if (in.kind == Gathered::Skip) continue;
        if (in.kind == Gathered::Loose) {
            g.loose.push_back(in.object);
            continue;
        }
        int x = cellOf(in.position.x), z = cellOf(in.position.z);
        g.minX = std::min(g.minX, x);
        g.maxX = std::max(g.maxX, x);
        g.minZ = std::min(g.minZ, z);
        g.maxZ = std::max(g.maxZ, z);
        g.unsorted.push_back({in.position, in.object, in.creationIndex});
        g.keys.push_back(key(x, z));
    }
    const size_t n = g.unsorted.size();
    const long long w = static_cast<long long>(g.maxX) - g.minX + 1, h = static_cast<long long>(g.maxZ) - g.minZ + 1;
    const bool dense = n > 0 && w * h <= (1 << 20);
    auto cellX = [&](size_t i) { return static_cast<int>(static_cast<std::int32_t>(g.keys[i] >> 32)); };
    auto cellZ = [&](size_t i) { return static_cast<int>(static_cast<std::int32_t>(g.keys[i] & 0xffffffffu)); };
    g.items.resize(n);
    if (dense) {
        // Counting sort by cell: scattering in list order keeps creation order within a
        // cell, and the counts are the cells' ranges.
        g.dense.assign(static_cast<size_t>(w * h), {0, 0});
        auto slot = [&](size_t i) { return static_cast<size_t>((cellX(i) - g.minX) * h + (cellZ(i) - g.minZ)); };
        for (size_t i = 0; i < n; ++i) ++g.dense[slot(i)].second;
        std::uint32_t running = 0;
        for (auto& r : g.dense) {
            const std::uint32_t count = r.second;
            r = {running, running};
            running += count;
        }
        for (size_t i = 0; i < n; ++i) g.items[g.dense[slot(i)].second++] = g.unsorted[i];
        return;
    }
    // Spread too far for a table: sorted by cell key, stable, and a map of the ranges.
    g.order.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) g.order[i] = i;
    std::stable_sort(g.order.begin(), g.order.end(), [&](std::uint32_t a, std::uint32_t b) { return g.keys[a] < g.keys[b]; });
    for (std::uint32_t i = 0; i < n;) {
        std::uint32_t j = i;
        while (j < n && g.keys[g.order[j]] == g.keys[g.order[i]]) {
            g.items[j] = g.unsorted[g.order[j]];
            ++j;
        }
        g.cells.emplace(g.keys[g.order[i]], std::make_pair(i, j));
        i = j;
    }
}

const std::pair<std::uint32_t, std::uint32_t>* NearestIndex::cellRange(const Grid& g, int x, int z) {
    if (!g.dense.empty()) {
        if (x < g.minX || x > g.maxX || z < g.minZ || z > g.maxZ) return nullptr;
        const long long h = static_cast<long long>(g.maxZ) - g.minZ + 1;
        const auto& r = g.dense[static_cast<size_t>((x - g.minX) * h + (z - g.minZ))];
        return r.first == r.second ? nullptr : &r;
    }
    auto it = g.cells.find(key(x, z));
    return it == g.cells.end() ? nullptr : &it->second;
}

GameObject* findNearest(Engine& engine, std::string_view tag, const NearestQuery& q) {
    return engine.service<NearestIndex>().nearest(tag, q);
}

NearestIndex::Grid* NearestIndex::grid(std::string_view tag) {
    const TagList* list = engine_.tagList(tag);
    if (!list) return nullptr;
    auto it = grids_.find(tag);
    if (it == grids_.end()) it = grids_.emplace(std::string(tag), Grid{}).first;
    Grid& g = it->second;
    if (g.version != list->version) rebuild(g, *list);
    return &g;
}

void NearestIndex::within(std::string_view tag, Vec3 point, float radius, std::vector<GameObject*>& out) {
    out.clear();
    auto take = [&](GameObject* o, Vec3 p) {
        if (o->activeInHierarchy() && o->alive() && distance(p, point) < radius) out.push_back(o);
    };
    if (!enabled_) {
        if (const TagList* list = engine_.tagList(tag))
            for (GameObject* o : list->objects) take(o, o->position());
        return;
    }
    Grid* found = grid(tag);
    if (!found) return;
    const Grid& g = *found;
    for (GameObject* o : g.loose) take(o, o->position());
    if (!g.items.empty()) {
        // One cell more on each side than the radius asks: the rounding of the distance
        // may count a point a hair beyond the radius on one axis as inside.
        const float x0 = std::floor((point.x - radius) / cellSize_) - 1, x1 = std::floor((point.x + radius) / cellSize_) + 1;
        const float z0 = std::floor((point.z - radius) / cellSize_) - 1, z1 = std::floor((point.z + radius) / cellSize_) + 1;
        const bool bounded = x0 <= x1 && z0 <= z1 && std::isfinite(x0) && std::isfinite(x1) && std::isfinite(z0) &&
                             std::isfinite(z1);
        auto clampCell = [](float v, int lo, int hi) {
            return static_cast<int>(std::clamp(v, static_cast<float>(lo), static_cast<float>(hi)));
        };
        if (bounded && (x1 < static_cast<float>(g.minX) || x0 > static_cast<float>(g.maxX) ||
                        z1 < static_cast<float>(g.minZ) || z0 > static_cast<float>(g.maxZ))) {
            // Clear of every occupied cell.
        } else if (bounded) {
            const int lx = clampCell(x0, g.minX, g.maxX), hx = clampCell(x1, g.minX, g.maxX);
            const int lz = clampCell(z0, g.minZ, g.maxZ), hz = clampCell(z1, g.minZ, g.maxZ);
            const long long cells = (static_cast<long long>(hx) - lx + 1) * (static_cast<long long>(hz) - lz + 1);
            if (cells <= static_cast<long long>(g.items.size())) {
                for (int x = lx; x <= hx; ++x)
                    for (int z = lz; z <= hz; ++z)
                        if (const auto* range = cellRange(g, x, z))
                            for (std::uint32_t i = range->first; i < range->second; ++i)
                                take(g.items[i].object, g.items[i].position);
            } else {
                for (const Item& item : g.items) take(item.object, item.position);
            }
        } else {
            for (const Item& item : g.items) take(item.object, item.position);  // NaN or unbounded
        }
    }
    // The tag's list keeps creation order: so does the answer.
    std::sort(out.begin(), out.end(), [](const GameObject* a, const GameObject* b) { return a->creationIndex() < b->creationIndex(); });
}

GameObject* NearestIndex::nearest(std::string_view tag, const NearestQuery& q) {
    if (!enabled_) return nearestByScan(engine_, tag, q);
    Grid* found = grid(tag);
    if (!found) return nullptr;
    Grid& g = *found;

    Best best;
    for (GameObject* o : g.loose) best.offer(o->position(), o, o->creationIndex(), q);
    if (g.items.empty()) return best.object;

    const int cx = cellOf(q.point.x), cz = cellOf(q.point.z);
    // Rings of cells around the query's cell; beyond ring r nothing is nearer than r cells.
    const int maxRing = std::max({cx - g.minX, g.maxX - cx, cz - g.minZ, g.maxZ - cz, 0});
    // Only the part of a ring over the occupied cells can hold anything: a query from
    // outside them (civilians searching a horde across town) starts at the first ring
    // that reaches them, and walks no empty cell beyond their extent.
    const int firstRing = std::max({g.minX - cx, cx - g.maxX, g.minZ - cz, cz - g.maxZ, 0});
    auto visit = [&](int x, int z) {
        if (const auto* range = cellRange(g, x, z))
            for (std::uint32_t i = range->first; i < range->second; ++i) {
                const Item& item = g.items[i];
                best.offer(item.position, item.object, item.creationIndex, q);
            }
    };
    size_t cellsVisited = 0;
    for (int r = firstRing; r <= maxRing; ++r) {
        const float bound = static_cast<float>(r - 1) * cellSize_;
        if (r > 0 && bound > 0 && (bound * bound > best.d2 || bound * bound >= q.maxDistanceSquared)) break;
        const int x0 = std::max(cx - r, g.minX), x1 = std::min(cx + r, g.maxX);
        const int z0 = std::max(cz - r, g.minZ), z1 = std::min(cz + r, g.maxZ);
        const bool lowRow = cz - r >= g.minZ, highRow = r > 0 && cz + r <= g.maxZ;
        // Sparse far-flung objects would make the rings cost more than looking at
        // everything: then look at everything (the answer is the same).
        const bool lowColumn = cx - r >= g.minX, highColumn = r > 0 && cx + r <= g.maxX;
        cellsVisited += static_cast<size_t>(x1 - x0 + 1) * (static_cast<size_t>(lowRow) + highRow) +
                        static_cast<size_t>(z1 - z0 + 1) * (static_cast<size_t>(lowColumn) + highColumn);
        if (cellsVisited > g.items.size() + 64) {
            for (const Item& item : g.items) best.offer(item.position, item.object, item.creationIndex, q);
            break;
        }
        for (int x = x0; x <= x1; ++x) {
            if ((x == cx - r && lowColumn) || (x == cx + r && highColumn)) {
                for (int z = z0; z <= z1; ++z) visit(x, z);
            } else {
                if (lowRow) visit(x, cz - r);
                if (highRow) visit(x, cz + r);
            }
        }
    }
    return best.object;
}

}  // namespace engine
