#include "engine/core/NearestIndex.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

namespace {
struct Best {
    GameObject* object = nullptr;
    float d2 = INFINITY;
    void offer(GameObject* o, const NearestQuery& q) {
        if (o == q.exclude || !o->activeInHierarchy() || !o->alive()) return;
        const float d = distanceSquared(o->position(), q.point);
        if (!(d < q.maxDistanceSquared)) return;
        // The scan keeps the earlier object on a tie: creation order decides.
        if (d < d2 || (d == d2 && object && o->creationIndex() < object->creationIndex())) {
            if (q.accept && !q.accept(*o)) return;
            object = o;
            d2 = d;
        }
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
        if (d < bestD2 && o != q.exclude && d < q.maxDistanceSquared && (!q.accept || q.accept(*o))) {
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
    g.minX = g.minZ = INT32_MAX;
    g.maxX = g.maxZ = INT32_MIN;
    for (GameObject* o : list.objects) {
        if (!o->activeInHierarchy() || !o->alive()) continue;
        if (o->parent()) {
            g.loose.push_back(o);
            continue;
        }
        Vec3 p = o->position();
        if (!std::isfinite(p.x) || !std::isfinite(p.z)) {
            g.loose.push_back(o);
            continue;
        }
        int x = cellOf(p.x), z = cellOf(p.z);
        g.minX = std::min(g.minX, x);
        g.maxX = std::max(g.maxX, x);
        g.minZ = std::min(g.minZ, z);
        g.maxZ = std::max(g.maxZ, z);
        g.items.push_back({key(x, z), o});
    }
    // Stable: within a cell the objects stay in creation order.
    std::stable_sort(g.items.begin(), g.items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
    const long long w = static_cast<long long>(g.maxX) - g.minX + 1, h = static_cast<long long>(g.maxZ) - g.minZ + 1;
    const bool dense = !g.items.empty() && w * h <= (1 << 20);
    if (dense) g.dense.assign(static_cast<size_t>(w * h), {0, 0});
    for (std::uint32_t i = 0; i < g.items.size();) {
        std::uint32_t j = i;
        while (j < g.items.size() && g.items[j].key == g.items[i].key) ++j;
        if (dense) {
            const int x = static_cast<int>(static_cast<std::int32_t>(g.items[i].key >> 32));
            const int z = static_cast<int>(static_cast<std::int32_t>(g.items[i].key & 0xffffffffu));
            g.dense[static_cast<size_t>((x - g.minX) * h + (z - g.minZ))] = {i, j};
        } else {
            g.cells.emplace(g.items[i].key, std::make_pair(i, j));
        }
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

GameObject* findNearest(std::string_view tag, const NearestQuery& q) {
    return Engine::current().service<NearestIndex>().nearest(tag, q);
}

GameObject* NearestIndex::nearest(std::string_view tag, const NearestQuery& q) {
    if (!enabled_) return nearestByScan(engine_, tag, q);
    const TagList* list = engine_.tagList(tag);
    if (!list) return nullptr;
    Grid& g = grids_[std::string(tag)];
    if (g.version != list->version) rebuild(g, *list);

    Best best;
    for (GameObject* o : g.loose) best.offer(o, q);
    if (g.items.empty()) return best.object;

    const int cx = cellOf(q.point.x), cz = cellOf(q.point.z);
    // Rings of cells around the query's cell; beyond ring r nothing is nearer than r cells.
    const int maxRing = std::max({cx - g.minX, g.maxX - cx, cz - g.minZ, g.maxZ - cz, 0});
    size_t cellsVisited = 0;
    for (int r = 0; r <= maxRing; ++r) {
        const float bound = static_cast<float>(r - 1) * cellSize_;
        if (r > 0 && bound > 0 && (bound * bound > best.d2 || bound * bound >= q.maxDistanceSquared)) break;
        // Sparse far-flung objects would make the rings cost more than looking at
        // everything: then look at everything (the answer is the same).
        cellsVisited += r == 0 ? 1 : static_cast<size_t>(8 * r);
        if (cellsVisited > g.items.size() + 64) {
            for (const Item& item : g.items) best.offer(item.object, q);
            break;
        }
        for (int x = cx - r; x <= cx + r; ++x) {
            const bool edgeColumn = x == cx - r || x == cx + r;
            for (int z = cz - r; z <= cz + r; z += (edgeColumn ? 1 : 2 * r)) {
                if (const auto* range = cellRange(g, x, z))
                    for (std::uint32_t i = range->first; i < range->second; ++i) best.offer(g.items[i].object, q);
                if (r == 0) break;
            }
        }
    }
    return best.object;
}

}  // namespace engine
