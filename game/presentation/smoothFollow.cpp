#include "game/presentation/smoothFollow.h"

void smoothFollow::describe(engine::Fields& f) {
    f.field("target", &smoothFollow::target);
    f.field("smoothTime", &smoothFollow::smoothTime, {0.01, 60});
    f.field("velocity", &smoothFollow::velocity, {-1000, 1000});
}

void smoothFollow::start() {
    if (!target) return;
    engine::Vec3 own = gameObject().position(), t = target->position();
    posTempX = own.x - t.x;
    posTempY = own.y - t.y;
    posTempZ = own.z - t.z;
}

void smoothFollow::lateUpdate() {
    if (!target) return;
    engine::Vec3 goal = target->position() + engine::Vec3{posTempX, posTempY, posTempZ};
    gameObject().setPosition(
        engine::smoothDamp(gameObject().position(), goal, velocity, smoothTime, deltaTime()));
}
