#include "game/registerGame.h"

#include "engine/core/Engine.h"

namespace game {

void registerGame(engine::Engine& engine) { (void)engine; }

}  // namespace game
