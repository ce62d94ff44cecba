#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderAssets.h"
#include "engine/render/RenderList.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace engine::render {

class Camera;

struct FrameStats {
    int unitsDrawn = 0;   // MeshRenderers that passed culling
    int unitsCulled = 0;
    int drawCalls = 0;
    std::uint64_t triangles = 0;
    std::uint64_t instances = 0;
};

// The first active object tagged "MainCamera" with an enabled Camera, or null.
const Camera* findMainCamera(const Engine& engine);

// Draws an engine's scene through a backend: finds the camera and the light,
// builds the instanced draw list and hands it over.
class Renderer {
public:
    Renderer(RenderBackend& backend, std::string assetRoot);

    RenderSettings settings;
    // Share of the drawable's width and height the scene is drawn at (see FrameParams).
    float resolutionScale = 1;

    // The first active object tagged "MainCamera" with an enabled Camera, or null.
    const Camera* mainCamera(const Engine& engine);
    // One frame into a viewport of width × height pixels. Without a camera it only clears.
    void render(Engine& engine, const Camera* camera, int width, int height);

    RenderAssets& assets() { return assets_; }
    const RenderList& list() const { return list_; }
    const FrameStats& stats() const { return stats_; }

private:
    RenderBackend& backend_;
    RenderAssets assets_;
    RenderList list_;
    FrameStats stats_;
    std::vector<GameObject*> scratch_;
};

}  // namespace engine::render
