#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/DataError.h"
#include "engine/math/Vec3.h"

namespace engine::render {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

// One rigid piece of a model. Characters are built from named parts ("head",
// "torso", "armL", "armR", "legL", "legR") that procedural poses turn about
// their pivot (the joint, in model space); props have a single part "body".
struct ModelPart {
    std::string name;
    Vec3 pivot;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
};

// A low-poly model as stored in assets/models/<name>.json:
// {"parts": [{"name": "torso", "pivot": [0, 1, 0],
//             "positions": [x, y, z, ...], "normals": [...], "uvs": [u, v, ...],
//             "indices": [0, 1, 2, ...]}]}
struct ModelAsset {
    std::string name;
    std::vector<ModelPart> parts;
    float radius = 1;  // bounding sphere about the origin, for culling
};

}  // namespace engine::render
