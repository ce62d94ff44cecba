#include "engine/registerEngine.h"

#include "engine/anim/Animator.h"
#include "engine/core/Placements.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/Collider.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudio.h"
#include "engine/render/ModelLoader.h"
#include "engine/render/ModelSource.h"
#include "engine/render/PoseSource.h"
#include "engine/render/ProceduralPoser.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/registerUi.h"

namespace engine {


void registerEngineComponents() {
    ComponentType::registerAs<Collider>("Collider");
    ComponentType::registerAs<Placements>("Placements");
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
    render::setPoseFunction(nullptr);
    render::setModelPoser(&render::proceduralPoser());
    engine.service<PhysicsSystem>();
    engine.service<NavSystem>();
    engine.service<AnimationSystem>();
    audio::installSilentAudio(engine);
}

}  // namespace engine
