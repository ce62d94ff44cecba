/*
 * Turns model JSON into a checked ModelAsset and back. parseModel walks the parts and readPart
 * fills each one, with readFloats handling its float arrays; the first fault met stops the work,
 * and fail leaves its JSON pointer and message in the caller's DataError. Positions are read
 * before normals, texture coordinates and indices because their count sets the length of the first
 * two and the upper limit for the third. modelToJson writes the same fields from a model, rounding
 * the floats through round4.
 */
#include "engine/render/ModelLoader.h"

#include "engine/core/JsonNumber.h"

#include <cmath>

namespace engine::render {

namespace {

// The result is always false, so a check can record its fault and leave in one return statement.
bool fail(DataError& error, std::string pointer, std::string message) {
    error.pointer = std::move(pointer);
    error.message = std::move(message);
    return false;
}

// Reads a flat number array whose length must be a multiple of `stride`;
// `count` (when non-zero) is the number of tuples it must hold.
bool readFloats(const nlohmann::json& part, const char* key, size_t stride, size_t count,
                const std::string& base, std::vector<float>& out, DataError& error) {
    std::string pointer = base + "/" + key;
    auto it = part.find(key);
    if (it == part.end()) return fail(error, pointer, "missing");
    if (!it->is_array()) return fail(error, pointer, "must be an array of numbers");
    if (it->size() % stride != 0)
        return fail(error, pointer, "length " + std::to_string(it->size()) + " is not a multiple of " +
                                        std::to_string(stride));
    // An empty array passes the stride check, as 0 is a multiple of any stride, but fails here
    // when a count is given. So only positions, read with count 0, can be accepted empty, and
    // readPart checks for that itself.
    if (count != 0 && it->size() != count * stride)
        return fail(error, pointer, "holds " + std::to_string(it->size() / stride) + " entries, positions hold " +
                                        std::to_string(count));
    out.clear();
    out.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
        const auto& v = (*it)[i];
        float f = 0;
        if (!jsonFloat(v, f)) return fail(error, pointer + "/" + std::to_string(i), "must be a finite number within ±3.4e38");
        out.push_back(f);
    }
    return true;
}

bool readPart(const nlohmann::json& json, size_t index, ModelPart& part, DataError& error) {
    std::string base = "/parts/" + std::to_string(index);
    if (!json.is_object()) return fail(error, base, "must be an object");

    auto name = json.find("name");
    if (name == json.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
        return fail(error, base + "/name", "must be a non-empty string");
    part.name = name->get<std::string>();

    std::vector<float> pivot;
    if (json.contains("pivot")) {
        if (!readFloats(json, "pivot", 3, 1, base, pivot, error)) return false;
        part.pivot = {pivot[0], pivot[1], pivot[2]};
    }

    std::vector<float> positions, normals, uvs;
    if (!readFloats(json, "positions", 3, 0, base, positions, error)) return false;
    size_t count = positions.size() / 3;
    if (count == 0) return fail(error, base + "/positions", "holds no vertices");
    if (!readFloats(json, "normals", 3, count, base, normals, error)) return false;
    // Untextured models (flat colour) may leave their texture coordinates out.
    if (json.contains("uvs") && !readFloats(json, "uvs", 2, count, base, uvs, error)) return false;

    part.vertices.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // uvs is empty here only when the key was absent, since an array that is present had to
        // hold count pairs.
        part.vertices[i] = {{positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]},
                            {normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]},
                            uvs.empty() ? Vec2{} : Vec2{uvs[i * 2], uvs[i * 2 + 1]}};
    }

    std::string ip = base + "/indices";
    auto indices = json.find("indices");
    if (indices == json.end()) return fail(error, ip, "missing");
    if (!indices->is_array()) return fail(error, ip, "must be an array of vertex indices");
    if (indices->empty() || indices->size() % 3 != 0)
        return fail(error, ip, "length " + std::to_string(indices->size()) + " is not a positive multiple of 3");
    part.indices.resize(indices->size());
    for (size_t i = 0; i < indices->size(); ++i) {
        const auto& v = (*indices)[i];
        // Floating-point values such as 2.0 are refused too. An unsigned value of 2^63 or more
        // turns negative when read as int64 and is caught by the first comparison, so what passes
        // lies between 0 and count - 1.
        if (!v.is_number_integer() || v.get<std::int64_t>() < 0 ||
            v.get<std::int64_t>() >= static_cast<std::int64_t>(count))
            return fail(error, ip + "/" + std::to_string(i),
                        "must be a vertex index below " + std::to_string(count));
        part.indices[i] = v.get<std::uint32_t>();
    }
    return true;
}

// The result stays in double so that the file gets short decimals: 1.23456 becomes 12345.6, then
// 12346, then 1.2346, where a float widened on output would show extra digits.
double round4(float v) {
    double r = std::round(static_cast<double>(v) * 10000.0) / 10000.0;
    return r == 0 ? 0.0 : r;  // no "-0.0" in the files
}

void numbers(std::initializer_list<float> values, nlohmann::json& out) {
    for (float v : values) out.push_back(round4(v));
}

}  // namespace

std::shared_ptr<const ModelAsset> parseModel(const nlohmann::json& json, const std::string& name,
                                             engine::DataError& error) {
    if (!json.is_object()) {
        fail(error, "", "a model must be an object with \"parts\"");
        return nullptr;
    }
    auto parts = json.find("parts");
    if (parts == json.end() || !parts->is_array() || parts->empty()) {
        fail(error, "/parts", "must be a non-empty array");
        return nullptr;
    }
    auto model = std::make_shared<ModelAsset>();
    model->name = name;
    model->parts.resize(parts->size());
    float radiusSq = 0;
    for (size_t i = 0; i < parts->size(); ++i) {
        ModelPart& part = model->parts[i];
        if (!readPart((*parts)[i], i, part, error)) return nullptr;
        // Compares only with the parts already read, so the error points at the later of the two
        // duplicates.
        for (size_t k = 0; k < i; ++k) {
            if (model->parts[k].name == part.name) {
                fail(error, "/parts/" + std::to_string(i) + "/name", "part \"" + part.name + "\" appears twice");
                return nullptr;
            }
        }
        // Squared lengths are compared and one root is taken after the loop: a furthest vertex at
        // (3, 4, 0) gives 25, then a radius of 5. Distances are from the model origin, not from
        // the part's pivot.
        for (const Vertex& v : part.vertices) radiusSq = std::max(radiusSq, v.position.lengthSquared());
    }
    model->radius = std::sqrt(radiusSq);
    return model;
}

// The model's name and radius are not written: parseModel takes the name from its caller and works
// the radius out from the positions. Texture coordinates are written for every vertex, so a model
// read without them is saved with explicit ones.
nlohmann::json modelToJson(const ModelAsset& model) {
    nlohmann::json parts = nlohmann::json::array();
    for (const ModelPart& part : model.parts) {
        nlohmann::json pivot = nlohmann::json::array(), positions = nlohmann::json::array(),
                       normals = nlohmann::json::array(), uvs = nlohmann::json::array();
        numbers({part.pivot.x, part.pivot.y, part.pivot.z}, pivot);
        for (const Vertex& v : part.vertices) {
            numbers({v.position.x, v.position.y, v.position.z}, positions);
            numbers({v.normal.x, v.normal.y, v.normal.z}, normals);
            numbers({v.uv.x, v.uv.y}, uvs);
        }
        nlohmann::json out = nlohmann::json::object();
        out["name"] = part.name;
        out["pivot"] = std::move(pivot);
        out["positions"] = std::move(positions);
        out["normals"] = std::move(normals);
        out["uvs"] = std::move(uvs);
        out["indices"] = part.indices;
        parts.push_back(std::move(out));
    }
    return {{"parts", std::move(parts)}};
}

}  // namespace engine::render
