#include "engine/registerEngine.h"

#include "engine/anim/Animator.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/Collider.h"
#include "engine/ui/registerUi.h"

namespace engine {

void registerEngineComponents() {
    ComponentType::registerAs<Collider>("Collider");
    ComponentType::registerAs<NavMeshAgent>("NavMeshAgent");
    ComponentType::registerAs<NavGeometry>("NavGeometry");
    ComponentType::registerAs<NavLink>("NavLink");
    ComponentType::registerAs<NavMeshSettings>("NavMeshSettings");
    ComponentType::registerAs<Animator>("Animator");
    ui::registerUiComponents();
}

void installEngineServices(Engine& engine) {
    engine.service<PhysicsSystem>();
    engine.service<NavSystem>();
    engine.service<AnimationSystem>();
}

}  // namespace engine
