#include "game/horde/bullet.h"

#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "game/horde/zombie.h"
#include "game/state/SceneNames.h"

void bullet::start() {
    if (targetAtk) gameObject().lookAt(targetAtk->position());
}

void bullet::update() { gameObject().translate(gameObject().forward() * (speed * deltaTime())); }

void bullet::onTriggerEnter(engine::Collider& other) {
    engine::GameObject& x = other.gameObject();
    if (!x.compareTag(tags::zombie) || gameObject().removalPending()) return;
    zombie* z = x.getComponent<zombie>();
    if (!z || z->target == target || z->recoverDO) return;
    z->zombieHit(atkCount, target.get());
    if (engine::Template fx = gameObject().engine().resources().load(resources::corpseHit))
        instantiate(fx, x.position());
    remove(gameObject());
}
