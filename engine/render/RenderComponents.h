#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mat4.h"
#include "engine/render/PoseSource.h"
#include "engine/render/RenderBackend.h"

namespace engine::render {

struct ModelEntry;
class RenderList;
class RenderRegistry;
class RenderAssets;

// A model drawn at its object's transform. Units of the same model are drawn
// together whatever their textures, colours and poses.
class MeshRenderer : public Component {
public:
    ModelName model;
    Texture texture;
    Color color = Color::white();  // multiplied into the texture
    bool castShadow = true;
    // The clip being played and how far through it (0..1, drawn at the nearest 1/64 of the
    // clip; other phases are drawn as they are), unless a feed or setAnimation says.
    std::string clip;
    float phase = 0;
    // Opacity multiplied into color's alpha this frame (below 1 draws it see-through);
    // written by OccluderFade for what stands between the camera and the player.
    float fade = 1;

    static void describe(Fields& f) {
        f.field("model", &MeshRenderer::model);
        f.field("texture", &MeshRenderer::texture);
        f.field("color", &MeshRenderer::color);
        f.field("castShadow", &MeshRenderer::castShadow);
        f.field("clip", &MeshRenderer::clip);
        f.field("phase", &MeshRenderer::phase, {0, 1});
    }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // This renderer gets a material of its own with another main texture (a horde
    // colour); renderers that shared its look keep theirs.
    void setMainTexture(Texture t);
    const Texture& mainTexture() const { return texture; }
    // The clip by id (the name above follows it when it changes) and the phase, in place
    // of any feed's.
    void setAnimation(ClipId clipId, float clipPhase) {
        feed_ = nullptr;
        if (!animated_ || clipId_ != clipId) {
            clipId_ = clipId;
            clip = clipName(clipId);
            animated_ = true;
        }
        phase = clipPhase;
    }
    // From now on drawn in the feed's clip and phase; it must outlive the renderer or
    // hand over its last ones with setAnimation first.
    void setFeed(const AnimationFeed* feed) { feed_ = feed; }
    bool hasOwnMaterial() const { return ownMaterial_; }

    // Copies drawn in one go: with pieces, the model is drawn once per piece instead of
    // once, each at the object's world matrix moved by the piece's offset (world metres
    // from the object's origin; same rotation, scale, look and pose). A burst of sparks
    // is then one renderer and one object, not one of each per spark.
    void setPieces(std::span<const Vec3> offsets);
    const std::vector<Vec3>& pieces() const { return pieces_; }

private:
    friend class RenderRegistry;
    friend class RenderList;
    RenderRegistry* registry_ = nullptr;  // the one it was last enabled in
    int registryIndex_ = -1;
    std::vector<Vec3> pieces_;
    // What the frame before the last change left, which drawing blends from.
    std::vector<Vec3> piecesBefore_;
    std::uint64_t piecesFrame_ = 0;  // the simulation frame of the last change
    bool piecesBegun_ = false;
    float piecesReach_ = 0;  // the farthest piece from the origin
    bool ownMaterial_ = false;
    bool animated_ = false;
    ClipId clipId_ = 0;
    const AnimationFeed* feed_ = nullptr;
    std::uint64_t textureBy_ = 0;  // the RenderAssets serial textureLayer_ is from
    std::string resolvedTexture_;
    TextureLayer textureLayer_;
};

// The view the scene is drawn from: the first active object tagged "MainCamera" that has one.
class Camera : public Component {
public:
    float fov = 60;  // vertical, degrees
    // On a narrow (upright) screen the view widens to at least this across, so the
    // street beside the horde stays in sight; 0 keeps the vertical fov on any shape.
    float minHorizontalFov = 0;
    float nearClip = 0.3f;
    float farClip = 1000;
    Color clearColor = Color::rgba8(46, 52, 64);

    static void describe(Fields& f) {
        f.field("fov", &Camera::fov, {1, 179});
        f.field("minHorizontalFov", &Camera::minHorizontalFov, {0, 170});
        f.field("near", &Camera::nearClip, {0.001, 100});
        f.field("far", &Camera::farClip, {0.01, 100000});
        f.field("clearColor", &Camera::clearColor);
    }

    Mat4 view() const;
    Mat4 projection(float aspect) const;
    // The vertical fov drawn at this aspect (width over height), in degrees.
    float verticalFov(float aspect) const;
    // Pixels with the origin at the bottom left; z is the distance in front of the
    // camera in world units (negative behind it).
    Vec3 worldToScreen(Vec3 world, Vec2 screenSize) const;
};

// The sun: it shines along its object's forward.
class DirectionalLight : public Component {
public:
    Color color = Color::white();
    float intensity = 1;
    Color ambient{0.35f, 0.35f, 0.38f, 1};

    static void describe(Fields& f) {
        f.field("color", &DirectionalLight::color);
        f.field("intensity", &DirectionalLight::intensity, {0, 10});
        f.field("ambient", &DirectionalLight::ambient);
    }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    Vec3 direction() const;
};

// What the render list keeps of an enabled renderer, in one array, so that the
// thousands it culls cost it a read of this and of their objects' packed placements
// (Engine::placements), not of the renderers or the objects themselves.
struct RenderSlot {
    MeshRenderer* renderer = nullptr;
    GameObject* object = nullptr;
    const ModelEntry* model = nullptr;  // the model it is culled by
    std::uint64_t modelBy = 0;          // the RenderAssets serial `model` is from
    // How far its pieces reach past the object's origin (0 without pieces), kept here so
    // that culling a burst needs no read of its renderer.
    float piecesReach = 0;
    std::uint32_t pieces = 0;     // how many copies it draws as, when it has pieces
    std::uint32_t placement = 0;  // the object's index in Engine::placements
    // Where culling last found an object under a grandparent, and the versions of the
    // three copies it was found from (none matches a version at first).
    std::uint32_t deepVersions[3] = {Placement::kNoVersion, Placement::kNoVersion, Placement::kNoVersion};
    Vec3 deepCenter{};
    float deepScale = 0;
    // The pose it was last drawn in and the simulation frame it came from, and the one
    // before: drawing blends the phase between them as it blends the placements.
    std::uint64_t poseFrame = UINT64_MAX;
    ClipId poseClip = 0;
    float phaseLast = 0, phaseBefore = 0;
    bool poseBlends = false;
};

// The engine's list of renderers to draw and lights, kept by their own
// enable/disable/destroy hooks (see Engine::service).
class RenderRegistry {
public:
    explicit RenderRegistry(Engine& engine) : engine_(engine) {}
    void add(MeshRenderer& r);
    void remove(MeshRenderer& r);
    // A renderer's pieces changed.
    void piecesChanged(const MeshRenderer& r);
    // The model a renderer draws, null for none; looked up by name only when its name or
    // the assets changed since last asked (or the list last drew it).
    const ModelEntry* model(const MeshRenderer& r, RenderAssets& assets);
    void add(DirectionalLight& l);
    void remove(DirectionalLight& l);
    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
    // Side by side with renderers().
    std::vector<RenderSlot>& slots() { return slots_; }
    // The first light still enabled, or null.
    const DirectionalLight* light() const;
    Engine& engine() const { return engine_; }
    // Where the objects of the slots are drawn now (RenderSlot::placement).
    const std::vector<Placement>& placements() const;

private:
    Engine& engine_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<RenderSlot> slots_;
    std::vector<DirectionalLight*> lights_;
};

void registerRenderComponents();

}  // namespace engine::render
