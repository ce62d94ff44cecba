#include "engine/render/RenderAssets.h"

#include <algorithm>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/render/ModelSource.h"

namespace engine::render {

namespace {
// Counts from 1, so each RenderAssets gets its own number and none starts out with 0.
std::uint64_t nextSerial() {
    static std::uint64_t n = 0;
    return ++n;
}

// Names come from data: keep them inside the asset folder.
bool safeName(const std::string& name) {
    // Any ".." is refused, even inside a longer word such as "a..b"; forward slashes after the
    // first character are allowed, so subfolders work.
    return !name.empty() && name.front() != '/' && name.find("..") == std::string::npos &&
           name.find('\\') == std::string::npos;
}
}  // namespace

ModelAsset RenderAssets::cube(float h) {
    ModelAsset m;
    m.name = "cube";
    ModelPart p;
    p.name = "body";
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // Two axes spanning the face, chosen so every face winds the same way seen from outside.
        Vec3 u = std::abs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        // This makes u × v equal n on every face: for +X, u is +Y and v is +Z. The corner order
        // below then winds alike on all six.
        Vec3 v = cross(n, u);
        auto base = static_cast<std::uint32_t>(p.vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
            p.vertices.push_back({(n + u * c[0] + v * c[1]) * h, n, {(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f}});
        // Corners are not shared between faces, since each face needs its own normal; the second
        // face uses vertices 4 to 7.
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) p.indices.push_back(base + i);
    }
    m.parts.push_back(std::move(p));
    // The distance to a corner: h = 0.5 gives about 0.866.
    m.radius = h * std::sqrt(3.0f);
    return m;
}

RenderAssets::RenderAssets(RenderBackend& backend, std::string assetRoot)
    : backend_(backend), root_(std::move(assetRoot)), serial_(nextSerial()) {
    white_ = backend_.uploadTexture("(white)", Image::solid(1, 1, 255, 255, 255));
    magenta_ = backend_.uploadTexture("(missing)", Image::solid(2, 2, 255, 0, 255));
    auto cubeAsset = std::make_shared<ModelAsset>(cube(0.5f));
    placeholder_.name = "(missing)";
    placeholder_.handle = backend_.uploadModel(*cubeAsset);
    placeholder_.radius = cubeAsset->radius;
    placeholder_.footprint = 0.5f;
    // Moved last, because the upload and the radius above still read the asset.
    placeholder_.asset = std::move(cubeAsset);
    placeholder_.placeholder = true;
}

const ModelEntry* RenderAssets::model(const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = models_.find(name);
    if (it != models_.end()) return &it->second;
    ModelEntry e;
    std::string error;
    auto asset = std::make_shared<ModelAsset>();
    std::string file = root_ + "/models/" + name + ".json";
    if (!safeName(name))
        error = "model name '" + name + "' must be a relative name inside assets/models";
    else if (!isRegularFile(file))
        error = "no model '" + name + "' (" + file + ")";
    else if (modelLoader()(file, *asset, error))
        error.clear();
    else if (error.empty())
        error = file + ": cannot read the model";
    if (error.empty() && asset->parts.empty()) error = file + ": the model has no parts";
    if (!error.empty()) {
        log::error("model: " + error + "; drawing a placeholder");
        e = placeholder_;
    } else {
        asset->name = name;
        e.asset = asset;
        e.handle = backend_.uploadModel(*asset);
        // Measured here rather than trusted, whichever loader read the file: culling depends on it.
        float reach = 0, radius = 0;
        for (const auto& part : asset->parts)
            for (const auto& v : part.vertices) {
                reach = std::max(reach, std::sqrt(v.position.x * v.position.x + v.position.z * v.position.z));
                radius = std::max(radius, v.position.length());
            }
        e.radius = radius;
        e.footprint = reach;
    }
    e.name = name;
    return &models_.emplace(name, std::move(e)).first->second;
}

TextureId RenderAssets::texture(const std::string& name) {
    if (name.empty()) return white_;
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    std::string file = root_ + "/textures/" + name + ".png";
    std::string error;
    Image image;
    TextureId id = magenta_;
    if (!safeName(name))
        error = "texture name '" + name + "' must be a relative name inside assets/textures";
    else if (!isRegularFile(file))
        error = "no texture '" + name + "' (" + file + ")";
    else if (loadPng(file, image, error))
        id = backend_.uploadTexture(name, image);
    if (!error.empty()) log::error("texture: " + error + "; drawing magenta");
    textures_.emplace(name, id);
    return id;
}

}  // namespace engine::render
