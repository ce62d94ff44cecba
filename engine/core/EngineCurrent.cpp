#include <algorithm>
#include <cassert>
#include <vector>

#include "engine/core/Engine.h"

// Which engine the free functions (world(), clock(), instantiate()...) and routines reach.
namespace engine {

namespace {
Engine* gRunning = nullptr;  // whose tick, load or teardown is under way
std::vector<Engine*> gLive;  // in construction order
Engine* currentOrNull() { return gRunning ? gRunning : gLive.empty() ? nullptr : gLive.back(); }
}

double detail::routineClock() {
    const Engine* e = currentOrNull();
    return e ? e->time().time : 0.0;
}
std::uint64_t detail::routineFrame() {
    const Engine* e = currentOrNull();
    return e ? e->time().frameCount : 0;
}

// Written only when it changes: within a tick the engine is already the running one, and a
// component on a worker (setEnabled) must not write what the other workers read.
Engine::Running::Running(Engine& engine) : before_(gRunning) {
    if (gRunning != &engine) gRunning = &engine;
}
Engine::Running::~Running() {
    if (gRunning != before_) gRunning = before_;
}

void Engine::arrive(Engine& engine) { gLive.push_back(&engine); }
void Engine::leave(Engine& engine) { gLive.erase(std::find(gLive.begin(), gLive.end(), &engine)); }

Engine& Engine::current() {
    Engine* e = currentOrNull();
    assert(e && "no engine is running");
    return *e;
}

bool Engine::hasCurrent() { return currentOrNull() != nullptr; }

}  // namespace engine
