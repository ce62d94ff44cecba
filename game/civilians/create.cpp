#include "game/civilians/create.h"

#include "engine/core/Random.h"
#include "game/state/SceneNames.h"

void create::describe(engine::Fields& f) {
    f.field("createCD", &create::createCD, {0.05, 3600});
    f.field("people", &create::people);
    f.field("maxAlive", &create::maxAlive, {0, 10000});
}

int create::alive() const {
    const engine::TagList* list = gameObject().engine().tagList(tags::people);
    if (!list) return 0;
    int n = 0;
    for (const engine::GameObject* o : list->objects) n += !o->removalPending();
    return n;
}

void create::start() {
    createPeoplePoint.clear();
    for (engine::GameObject* p : findWithTag(tags::createPeoplePoint)) createPeoplePoint.push_back(p->ref());
}

void create::fixedUpdate() {
    const float now = clock();
    if (now <= timeTemp) return;
    if (createPeoplePoint.empty() || people.empty()) return;
    if (alive() >= maxAlive) return;  // the timer stays due: the next free place is filled at once
    createPoint = createPeoplePoint[static_cast<size_t>(engine::random::range(0, static_cast<int>(createPeoplePoint.size())))];
    const engine::Template& t = people[static_cast<size_t>(engine::random::range(0, static_cast<int>(people.size())))];
    if (createPoint && instantiate(t, createPoint->position(), engine::Quat::identity())) ++spawned_;
    timeTemp = now + createCD + engine::random::range(-createCD / 3, createCD / 3);
}
