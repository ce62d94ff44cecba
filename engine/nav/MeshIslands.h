#pragma once

#include <vector>

class dtNavMesh;

namespace engine::nav {

// Which polygons of a one-tile mesh reach each other, walking or over links.
// Links count both ways: an island is what a walker could ever get to.
class MeshIslands {
public:
    void build(const dtNavMesh& mesh);
    void clear() {
        island_.clear();
        count_ = 0;
        largest_ = -1;
    }
    // -1 for a polygon it does not know.
    // `ref` is a Detour polygon reference (32 bits in this build).
    int island(const dtNavMesh& mesh, unsigned int ref) const;
    int count() const { return count_; }
    // The island with the most polygons (the streets, not a roof); -1 on an empty mesh.
    int largest() const { return largest_; }

private:
    std::vector<int> island_;  // by polygon index
    int count_ = 0, largest_ = -1;
};

}  // namespace engine::nav
