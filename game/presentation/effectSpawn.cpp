#include "game/presentation/effectSpawn.h"

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"

void effectSpawn::onStateEnter(engine::Animator& animator, int) {
    engine::GameObject& o = animator.gameObject();
    if (engine::Template fx = o.engine().resources().load(path)) o.engine().instantiate(fx, o.position(), {});
}
