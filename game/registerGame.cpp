#include "game/registerGame.h"

#include "engine/core/Engine.h"
#include "engine/registerEngine.h"
#include "game/horde/AgentLinkMover.h"
#include "game/horde/ControllerHalvex.h"

namespace game {

void registerGameComponents() {
    using engine::ComponentType;
    ComponentType::registerAs<ControllerHalvex>("ControllerHalvex");
    ComponentType::registerAs<AgentLinkMover>("AgentLinkMover");
}

void registerGame(engine::Engine& engine) {
    engine::registerEngineComponents();
    registerGameComponents();
    engine::installEngineServices(engine);
}

}  // namespace game
