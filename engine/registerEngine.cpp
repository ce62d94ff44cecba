#include "engine/registerEngine.h"

#include "engine/anim/Animator.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/Collider.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/ModelLoader.h"
#include "engine/render/ModelSource.h"
#include "engine/render/PoseSource.h"
#include "engine/render/ProceduralPose.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/registerUi.h"

namespace engine {

namespace {
// The renderer poses one part at a time; the procedural clips pose a body as a
// hierarchy, so each part's matrix is its chain from the body's root.
Mat4 proceduralPose(std::string_view clip, float phase, std::string_view part, Vec3 pivot) {
    using namespace render;
    auto which = posePart(part);
    if (!which) return Mat4::identity();
    const PoseClip c = poseClip(clip);
    if (c == PoseClip::None) return Mat4::identity();
    const Mat4 root = poseMatrix(poseFor(c, phase, PosePart::Root), {});
    const Mat4 own = poseMatrix(poseFor(c, phase, *which), pivot);
    switch (parentOf(*which)) {
        case PosePart::Torso:
            // Children of the torso turn with it, about the standard hip joint.
            return root * poseMatrix(poseFor(c, phase, PosePart::Torso), {0, kHipHeight, 0}) * own;
        case PosePart::Root:
            return *which == PosePart::Root ? root : root * own;
        default:
            return own;
    }
}
}  // namespace

void registerEngineComponents() {
    ComponentType::registerAs<Collider>("Collider");
    ComponentType::registerAs<NavMeshAgent>("NavMeshAgent");
    ComponentType::registerAs<NavGeometry>("NavGeometry");
    ComponentType::registerAs<NavLink>("NavLink");
    ComponentType::registerAs<NavMeshSettings>("NavMeshSettings");
    ComponentType::registerAs<StayOnNavMesh>("StayOnNavMesh");
    ComponentType::registerAs<Animator>("Animator");
    ui::registerUiComponents();
    render::registerRenderComponents();
    audio::registerAudioComponents();
}

void installEngineServices(Engine& engine) {
    render::setPoseFunction(&proceduralPose);
    engine.service<PhysicsSystem>();
    engine.service<NavSystem>();
    engine.service<AnimationSystem>();
}

}  // namespace engine
