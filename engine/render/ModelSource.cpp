#include "engine/render/ModelSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/DataFile.h"

namespace engine::render {

namespace {
ModelLoadFunction gLoader = &readModelFile;

using nlohmann::json;

bool readFloats(const json& part, const char* key, size_t stride, std::vector<float>& out, bool required,
                std::string& why) {
    out.clear();
    auto it = part.find(key);
    if (it == part.end()) {
        if (required) why = std::string("missing \"") + key + "\"";
        return !required;
    }
    if (!it->is_array() || it->size() % stride != 0) {
        why = std::string(key) + ": expected a list of numbers in groups of " + std::to_string(stride);
        return false;
    }
    out.reserve(it->size());
    for (const auto& v : *it) {
        if (!v.is_number()) return why = std::string(key) + ": expected numbers only", false;
        out.push_back(v.get<float>());
    }
    return true;
}
}  // namespace

bool readModelFile(const std::string& file, ModelAsset& out, std::string& error) {
    auto data = DataFile::load(file, error);
    if (!data) return false;
    const json& root = data->root();
    auto parts = root.is_object() ? root.find("parts") : root.end();
    if (parts == root.end() || !parts->is_array() || parts->empty()) {
        error = data->describe("", "a model is an object with a non-empty list \"parts\"");
        return false;
    }
    out.parts.clear();
    out.radius = 0;
    std::vector<float> pos, nrm, uv;
    for (size_t p = 0; p < parts->size(); ++p) {
        const json& jp = (*parts)[p];
        std::string at = "/parts/" + std::to_string(p);
        std::string why;
        if (!jp.is_object()) return error = data->describe(at, "expected an object"), false;
        ModelPart part;
        auto name = jp.find("name");
        if (name == jp.end() || !name->is_string() || name->get<std::string>().empty())
            return error = data->describe(at, "name: expected a part name"), false;
        part.name = name->get<std::string>();
        if (auto pv = jp.find("pivot"); pv != jp.end()) {
            if (!pv->is_array() || pv->size() != 3 || !(*pv)[0].is_number() || !(*pv)[1].is_number() ||
                !(*pv)[2].is_number())
                return error = data->describe(at + "/pivot", "pivot: expected [x, y, z]"), false;
            part.pivot = {(*pv)[0].get<float>(), (*pv)[1].get<float>(), (*pv)[2].get<float>()};
        }
        if (!readFloats(jp, "positions", 3, pos, true, why) || !readFloats(jp, "normals", 3, nrm, true, why) ||
            !readFloats(jp, "uvs", 2, uv, false, why))
            return error = data->describe(at, why), false;
        size_t n = pos.size() / 3;
        if (n == 0) return error = data->describe(at + "/positions", "positions: a part needs vertices"), false;
        if (nrm.size() != pos.size())
            return error = data->describe(at + "/normals", "normals: one per position expected"), false;
        if (!uv.empty() && uv.size() / 2 != n)
            return error = data->describe(at + "/uvs", "uvs: one per position expected"), false;
        part.vertices.resize(n);
        for (size_t i = 0; i < n; ++i) {
            part.vertices[i].position = {pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]};
            part.vertices[i].normal = Vec3{nrm[3 * i], nrm[3 * i + 1], nrm[3 * i + 2]}.normalized();
            if (!uv.empty()) part.vertices[i].uv = {uv[2 * i], uv[2 * i + 1]};
            out.radius = std::max(out.radius, part.vertices[i].position.length());
        }
        auto idx = jp.find("indices");
        if (idx == jp.end() || !idx->is_array() || idx->empty() || idx->size() % 3 != 0)
            return error = data->describe(at + "/indices", "indices: expected triangles (a multiple of 3)"), false;
        part.indices.reserve(idx->size());
        for (size_t i = 0; i < idx->size(); ++i) {
            const json& v = (*idx)[i];
            if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<long long>() >= 0))
                return error = data->describe(at + "/indices/" + std::to_string(i), "indices: expected whole numbers"),
                       false;
            auto k = v.get<unsigned long long>();
            if (k >= n)
                return error = data->describe(at + "/indices/" + std::to_string(i),
                                              "indices: " + std::to_string(k) + " is past the last vertex"),
                       false;
            part.indices.push_back(static_cast<std::uint32_t>(k));
        }
        out.parts.push_back(std::move(part));
    }
    return true;
}

void setModelLoader(ModelLoadFunction f) { gLoader = f ? f : &readModelFile; }
ModelLoadFunction modelLoader() { return gLoader; }

}  // namespace engine::render
