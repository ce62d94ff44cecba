#include "engine/nav/BoundsTree.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace engine::nav {

namespace {

struct Item {
    unsigned short bmin[3], bmax[3];
    int i;
};

constexpr unsigned short kNoVertex = 0xffff;

unsigned short quantised(float v, float origin, float factor) {
    return static_cast<unsigned short>(dtClamp(static_cast<int>((v - origin) * factor), 0, 0xffff));
}

// Each polygon's box, as Detour computes it: from its detail mesh where there is one.
std::vector<Item> items(const dtNavMeshCreateParams& p) {
    std::vector<Item> out(static_cast<std::size_t>(p.polyCount));
    const float factor = 1 / p.cs;
    for (int i = 0; i < p.polyCount; ++i) {
        Item& it = out[static_cast<std::size_t>(i)];
        it.i = i;
        if (p.detailMeshes) {
            const int first = static_cast<int>(p.detailMeshes[i * 4 + 0]);
            const int count = static_cast<int>(p.detailMeshes[i * 4 + 1]);
            const float* v = &p.detailVerts[first * 3];
            float lo[3], hi[3];
            dtVcopy(lo, v);
            dtVcopy(hi, v);
            for (int j = 1; j < count; ++j) {
                dtVmin(lo, &v[j * 3]);
                dtVmax(hi, &v[j * 3]);
            }
            for (int k = 0; k < 3; ++k) {
                it.bmin[k] = quantised(lo[k], p.bmin[k], factor);
                it.bmax[k] = quantised(hi[k], p.bmin[k], factor);
            }
            continue;
        }
        const unsigned short* poly = &p.polys[i * p.nvp * 2];
        for (int k = 0; k < 3; ++k) it.bmin[k] = it.bmax[k] = p.verts[poly[0] * 3 + k];
        for (int j = 1; j < p.nvp && poly[j] != kNoVertex; ++j)
            for (int k = 0; k < 3; ++k) {
                const unsigned short c = p.verts[poly[j] * 3 + k];
                it.bmin[k] = std::min(it.bmin[k], c);
                it.bmax[k] = std::max(it.bmax[k], c);
            }
        it.bmin[1] = static_cast<unsigned short>(std::floor(static_cast<float>(it.bmin[1]) * p.ch / p.cs));
        it.bmax[1] = static_cast<unsigned short>(std::ceil(static_cast<float>(it.bmax[1]) * p.ch / p.cs));
    }
    return out;
}

int longestAxis(unsigned short x, unsigned short y, unsigned short z) {
    int axis = 0;
    unsigned short longest = x;
    if (y > longest) {
        axis = 1;
        longest = y;
    }
    if (z > longest) axis = 2;
    return axis;
}

// Detour's subdivision: a node's box around its items, split at the middle of the items
// sorted along the box's longest side; an inner node's index counts the nodes to skip.
void subdivide(std::vector<Item>& all, int lo, int hi, int& next, dtBVNode* nodes) {
    const int here = next;
    dtBVNode& node = nodes[next++];
    if (hi - lo == 1) {
        const Item& it = all[static_cast<std::size_t>(lo)];
        for (int k = 0; k < 3; ++k) {
            node.bmin[k] = it.bmin[k];
            node.bmax[k] = it.bmax[k];
        }
        node.i = it.i;
        return;
    }
    const Item& first = all[static_cast<std::size_t>(lo)];
    for (int k = 0; k < 3; ++k) {
        node.bmin[k] = first.bmin[k];
        node.bmax[k] = first.bmax[k];
    }
    for (int i = lo + 1; i < hi; ++i)
        for (int k = 0; k < 3; ++k) {
            node.bmin[k] = std::min(node.bmin[k], all[static_cast<std::size_t>(i)].bmin[k]);
            node.bmax[k] = std::max(node.bmax[k], all[static_cast<std::size_t>(i)].bmax[k]);
        }
    const int axis = longestAxis(static_cast<unsigned short>(node.bmax[0] - node.bmin[0]),
                                 static_cast<unsigned short>(node.bmax[1] - node.bmin[1]),
                                 static_cast<unsigned short>(node.bmax[2] - node.bmin[2]));
    std::stable_sort(all.begin() + lo, all.begin() + hi,
                     [axis](const Item& a, const Item& b) { return a.bmin[axis] < b.bmin[axis]; });
    const int split = lo + (hi - lo) / 2;
    subdivide(all, lo, split, next, nodes);
    subdivide(all, split, hi, next, nodes);
    node.i = -(next - here);
}

int align4(std::size_t n) { return static_cast<int>((n + 3) & ~static_cast<std::size_t>(3)); }

}  // namespace

bool layOutBoundsTree(unsigned char* tile, int size, const dtNavMeshCreateParams& params) {
    if (!tile || size < align4(sizeof(dtMeshHeader)) || params.polyCount <= 0) return false;
    const auto* header = reinterpret_cast<const dtMeshHeader*>(tile);
    if (header->magic != DT_NAVMESH_MAGIC || header->version != DT_NAVMESH_VERSION) return false;
    // The sections in the order dtNavMesh::addTile reads them.
    const int at = align4(sizeof(dtMeshHeader)) + align4(sizeof(float) * 3 * static_cast<std::size_t>(header->vertCount)) +
                   align4(sizeof(dtPoly) * static_cast<std::size_t>(header->polyCount)) +
                   align4(sizeof(dtLink) * static_cast<std::size_t>(header->maxLinkCount)) +
                   align4(sizeof(dtPolyDetail) * static_cast<std::size_t>(header->detailMeshCount)) +
                   align4(sizeof(float) * 3 * static_cast<std::size_t>(header->detailVertCount)) +
                   align4(4 * static_cast<std::size_t>(header->detailTriCount));
    const int count = header->bvNodeCount;
    if (count < 2 * params.polyCount - 1 || at + align4(sizeof(dtBVNode) * static_cast<std::size_t>(count)) > size)
        return false;
    std::vector<Item> all = items(params);
    int next = 0;
    subdivide(all, 0, params.polyCount, next, reinterpret_cast<dtBVNode*>(tile + at));
    return true;
}

}  // namespace engine::nav
