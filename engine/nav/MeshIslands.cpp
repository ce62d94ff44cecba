#include "engine/nav/MeshIslands.h"

#include <DetourNavMesh.h>

namespace engine::nav {

void MeshIslands::build(const dtNavMesh& mesh) {
    clear();
    const dtMeshTile* tile = mesh.getTile(0);
    if (!tile || !tile->header) return;
    const int n = tile->header->polyCount;
    island_.assign(static_cast<size_t>(n), -1);
    std::vector<int> stack;
    stack.reserve(static_cast<size_t>(n));
    // Links are stored one way per polygon; joining both ends makes them undirected.
    std::vector<std::vector<int>> back(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        for (unsigned int l = tile->polys[i].firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
            unsigned int salt, it, ip;
            mesh.decodePolyId(tile->links[l].ref, salt, it, ip);
            if (static_cast<int>(ip) < n) back[ip].push_back(i);
        }
    for (int seed = 0; seed < n; ++seed) {
        if (island_[seed] >= 0) continue;
        const int id = count_++;
        island_[seed] = id;
        stack.push_back(seed);
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            auto visit = [&](int q) {
                if (q >= 0 && q < n && island_[q] < 0) {
                    island_[q] = id;
                    stack.push_back(q);
                }
            };
            for (unsigned int l = tile->polys[p].firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
                unsigned int salt, it, ip;
                mesh.decodePolyId(tile->links[l].ref, salt, it, ip);
                visit(static_cast<int>(ip));
            }
            for (int q : back[p]) visit(q);
        }
    }
    std::vector<int> sizes(static_cast<size_t>(count_), 0);
    for (int id : island_) ++sizes[static_cast<size_t>(id)];
    for (int id = 0; id < count_; ++id)
        if (largest_ < 0 || sizes[static_cast<size_t>(id)] > sizes[static_cast<size_t>(largest_)]) largest_ = id;
}

int MeshIslands::island(const dtNavMesh& mesh, unsigned int ref) const {
    static_assert(sizeof(dtPolyRef) == sizeof ref);
    if (!ref) return -1;
    unsigned int salt, it, ip;
    mesh.decodePolyId(ref, salt, it, ip);
    return it == 0 && ip < island_.size() ? island_[ip] : -1;
}

}  // namespace engine::nav
