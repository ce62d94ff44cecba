#include "engine/render/RenderComponents.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/math/Portable.h"
#include "engine/render/OccluderFade.h"
#include "engine/render/PortraitPose.h"
#include "engine/render/RenderAssets.h"

namespace engine::render {

namespace {
RenderRegistry& registryOf(const Component& c) { return c.gameObject().engine().service<RenderRegistry>(); }
}  // namespace

// ---- registry ---------------------------------------------------------------------

void RenderRegistry::add(MeshRenderer& r) {
    if (r.registryIndex_ >= 0) return;
    r.registryIndex_ = static_cast<int>(renderers_.size());
    renderers_.push_back(&r);
    GameObject& o = r.gameObject();
    // Pieces set before enabling reach the slot here, since piecesChanged ignores an unregistered
    // renderer. The null model makes the first lookup resolve it.
    slots_.push_back({&r, &o, nullptr, 0, r.piecesReach_, static_cast<std::uint32_t>(r.pieces_.size()), o.trackPlacement()});
}

void RenderRegistry::remove(MeshRenderer& r) {
    if (r.registryIndex_ < 0) return;
    auto i = static_cast<size_t>(r.registryIndex_);
    // The last entry fills the gap, so removal costs the same at any size but changes the order:
    // removing index 1 of 4 moves entry 3 to 1.
    renderers_[i] = renderers_.back();
    renderers_[i]->registryIndex_ = static_cast<int>(i);
    renderers_.pop_back();
    slots_[i] = slots_.back();
    slots_.pop_back();
    // Must come last: when r is itself the last entry, the lines above have just written its index
    // back.
    r.registryIndex_ = -1;
}

void RenderRegistry::piecesChanged(const MeshRenderer& r) {
    if (r.registryIndex_ < 0) return;
    RenderSlot& slot = slots_[static_cast<size_t>(r.registryIndex_)];
    slot.piecesReach = r.piecesReach_;
    slot.pieces = static_cast<std::uint32_t>(r.pieces_.size());
}

const ModelEntry* RenderRegistry::model(const MeshRenderer& r, RenderAssets& assets) {
    const std::string& name = r.model.name;
    if (r.registryIndex_ < 0) return name.empty() ? nullptr : assets.model(name);
    RenderSlot& slot = slots_[static_cast<size_t>(r.registryIndex_)];
    // The null test also guards the name read after it. A changed serial means the cached pointer
    // belongs to other assets.
    if (slot.modelBy != assets.serial() || !slot.model || slot.model->name != name) {
        slot.model = name.empty() ? nullptr : assets.model(name);
        slot.modelBy = assets.serial();
    }
    return slot.model;
}

void RenderRegistry::add(DirectionalLight& l) {
    if (std::find(lights_.begin(), lights_.end(), &l) == lights_.end()) lights_.push_back(&l);
}

void RenderRegistry::remove(DirectionalLight& l) { std::erase(lights_, &l); }

const std::vector<Placement>& RenderRegistry::placements() const { return engine_.drawnPlacements(); }

// Lights stay in the order they were enabled, so one switched off and on again goes to the back.
const DirectionalLight* RenderRegistry::light() const { return lights_.empty() ? nullptr : lights_.front(); }

// ---- MeshRenderer -----------------------------------------------------------------

void MeshRenderer::onEnable() {
    registry_ = &registryOf(*this);
    registry_->add(*this);
}
void MeshRenderer::onDisable() { registryOf(*this).remove(*this); }
void MeshRenderer::onDestroy() { registryOf(*this).remove(*this); }

void MeshRenderer::setPieces(std::span<const Vec3> offsets) {
    // Kept as objects are: from the end of the frame they first show in (this one, or the
    // next when set between frames), and drawn from there toward each later change.
    const Time& t = gameObject().engine().time();
    if (!piecesBegun_) {
        piecesBegun_ = true;
        piecesFrame_ = t.inFrame ? t.frameCount : t.frameCount + 1;
        piecesBefore_.clear();
    } else if (t.frameCount > piecesFrame_) {
        piecesBefore_.assign(pieces_.begin(), pieces_.end());
        piecesFrame_ = t.frameCount;
    }
    pieces_.assign(offsets.begin(), offsets.end());
    float reach = 0;
    for (const Vec3& o : offsets) reach = std::max(reach, dot(o, o));
    piecesReach_ = std::sqrt(reach);
    if (registry_) registry_->piecesChanged(*this);
}

void MeshRenderer::setMainTexture(Texture t) {
    texture = std::move(t);
    ownMaterial_ = true;
}

// ---- Camera -----------------------------------------------------------------------

Mat4 Camera::view() const {
    // Inverse of the camera's rotation and position as drawn; scale never reaches the view.
    GameObject& o = gameObject();
    Quat inv = o.engine().drawnRotation(o).conjugate();
    Mat4 v = Mat4::trs({}, inv, Vec3::one());
    Vec3 t = inv * -o.engine().drawnPosition(o);
    v.m[12] = t.x;
    v.m[13] = t.y;
    v.m[14] = t.z;
    return v;
}

float Camera::verticalFov(float aspect) const {
    if (!(aspect > 0) || minHorizontalFov <= 0) return fov;
    constexpr float kHalfDegree = std::numbers::pi_v<float> / 360.0f;
    const float across = portable::atan(portable::tan(fov * kHalfDegree) * aspect) / kHalfDegree;
    if (across >= minHorizontalFov) return fov;
    const float wanted = portable::atan(portable::tan(minHorizontalFov * kHalfDegree) / aspect) / kHalfDegree;
    return std::min(wanted, 170.0f);
}

Mat4 Camera::projection(float aspect) const {
    float n = nearClip > 1e-4f ? nearClip : 1e-4f;
    float f = farClip > n * 1.001f ? farClip : n * 1.001f;
    return Mat4::perspective(verticalFov(aspect), aspect > 0 ? aspect : 1, n, f);
}

Vec3 Camera::worldToScreen(Vec3 world, Vec2 screenSize) const {
    Mat4 v = view();
    Vec3 inView = v.transformPoint(world);
    float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1;
    Vec4 clip = projection(aspect) * Vec4{inView.x, inView.y, inView.z, 1};
    // Avoids dividing by zero for a point level with the camera.
    float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    // Maps -1..1 to pixels: 0.5 on an 800 wide screen lands at 600.
    return {(clip.x / w * 0.5f + 0.5f) * screenSize.x, (clip.y / w * 0.5f + 0.5f) * screenSize.y, inView.z};
}

// ---- DirectionalLight -------------------------------------------------------------

void DirectionalLight::onEnable() { registryOf(*this).add(*this); }
void DirectionalLight::onDisable() { registryOf(*this).remove(*this); }
void DirectionalLight::onDestroy() { registryOf(*this).remove(*this); }
Vec3 DirectionalLight::direction() const { return gameObject().forward().normalized(); }

void registerRenderComponents() {
    ComponentType::registerAs<MeshRenderer>("MeshRenderer");
    ComponentType::registerAs<Camera>("Camera");
    ComponentType::registerAs<PortraitPose>("PortraitPose");
    ComponentType::registerAs<OccluderFade>("OccluderFade");
    ComponentType::registerAs<DirectionalLight>("DirectionalLight");
}

}  // namespace engine::render
