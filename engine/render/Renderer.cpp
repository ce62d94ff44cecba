#include "engine/render/Renderer.h"

#include "engine/core/Engine.h"
#include "engine/render/OccluderFade.h"
#include "engine/render/RenderComponents.h"

namespace engine::render {

Renderer::Renderer(RenderBackend& backend, std::string assetRoot)
    : backend_(backend), assets_(backend, std::move(assetRoot)) {}

const Camera* findMainCamera(const Engine& engine) {
    const TagList* list = engine.tagList("MainCamera");
    if (!list) return nullptr;
    for (GameObject* o : list->objects)
        if (!o->activeInHierarchy() || !o->alive()) continue;
        else if (auto* c = o->getComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

const Camera* Renderer::mainCamera(const Engine& engine) {
    engine.findWithTag("MainCamera", scratch_);
    for (GameObject* o : scratch_)
        if (auto* c = o->getComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

void Renderer::render(Engine& engine, const Camera* camera, int width, int height) {
    FrameParams frame;
    frame.viewportWidth = width;
    frame.viewportHeight = height;
    frame.resolutionScale = resolutionScale;
    RenderRegistry& registry = engine.service<RenderRegistry>();
    if (const DirectionalLight* light = registry.light()) {
        frame.lightDirection = light->direction();
        float k = light->intensity;
        frame.lightColor = {light->color.r * k, light->color.g * k, light->color.b * k, 1};
        frame.ambient = light->ambient;
    } else {
        frame.lightDirection = Vec3{0.3f, -1, 0.5f}.normalized();
    }
    stats_ = {};
    if (!camera) {
        backend_.beginFrame(frame);
        backend_.endFrame();
        return;
    }
    frame.clear = camera->clearColor;
    frame.view = camera->view();
    frame.projection = camera->projection(height > 0 ? static_cast<float>(width) / height : 1.0f);
    const Vec3 eye = engine.drawnPosition(camera->gameObject());
    if (auto* fade = camera->gameObject().getComponent<OccluderFade>()) fade->apply(engine, eye, assets_);
    list_.build(registry, assets_, {eye, frame.projection * frame.view}, settings);
    backend_.beginFrame(frame);
    list_.submit(backend_);
    backend_.endFrame();
    const RenderStats& s = backend_.stats();
    stats_ = {list_.unitsDrawn(), list_.unitsCulled(), s.drawCalls, s.triangles, s.instances};
}

}  // namespace engine::render
