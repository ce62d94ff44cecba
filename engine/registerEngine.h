#pragma once

namespace engine {

class Engine;

// Gives the engine's own components their data names ("Collider", "NavMeshAgent", ...).
void registerEngineComponents();
// Makes the services every scene relies on, so that they hear the first scene load.
void installEngineServices(Engine& engine);

}  // namespace engine
