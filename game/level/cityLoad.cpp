#include "game/level/cityLoad.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/store/ProgressStore.h"
#include "game/level/cityNames.h"
#include "game/state/ProgressKeys.h"

void cityLoad::describe(engine::Fields& f) {
    f.field("folder", &cityLoad::folder);
    f.field("leader", &cityLoad::leader);
    f.field("view", &cityLoad::view);
}

int cityLoad::cityFor(int level) {
    const int n = static_cast<int>(kCityNames.size());
    if (level < 1) return 1;  // never played, or a damaged store: the first level's
    return level < n ? level : engine::random::range(0, n);
}

void cityLoad::awake() {
    cityIndex = cityFor(store().getInt(keys::level));
    cityName = std::string(kCityNames[static_cast<size_t>(cityIndex)]);
    const std::string path = folder + citySlug(cityName);
    std::string error;
    engine::Template city = gameObject().engine().resources().load(path, error);
    if (!city) {
        // The level still plays on the bare ground rather than not at all.
        engine::log::error("cityLoad: " + error);
        return;
    }
    engine::GameObject* built = gameObject().engine().instantiate(city, engine::Vec3{}, engine::Quat::identity(), &gameObject());
    engine::GameObject* start = built ? built->findChild("Start") : nullptr;
    if (!start || !leader) return;
    const engine::Vec3 from = leader->position();
    leader->setPosition(start->position());
    if (view) view->setPosition(view->position() + (start->position() - from));
}
