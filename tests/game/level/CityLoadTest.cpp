#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavComponents.h"
#include "engine/store/ProgressStore.h"
#include "game/level/cityLoad.h"
#include "game/level/cityNames.h"
#include "game/level/gameManage.h"
#include "support/GameWorld.h"
#include "support/LevelWorld.h"

using namespace engine;

namespace {

// A city of its own: a plate of ground round its start, so the mesh shows whose it is.
std::string city(const std::string& slug, float x, float z) {
    const std::string at = std::to_string(x) + ", 0, " + std::to_string(z);
    return R"({"name": ")" + slug + R"(", "children": [{"name": "Start", "position": [)" + at + R"(]},
        {"name": "Plate", "position": [)" + at + R"(], "components": [{"type": "NavGeometry", "shape": "Ground", "size": [20, 0, 20]}]}]})";
}

struct CityWorld : GameWorld {
    MemoryStore store;
    CityWorld() {
        engine.setStore(&store);
        assets.resource("Cities/shanghai", city("shanghai", 10, 20));
        assets.resource("Cities/bombay", city("bombay", -30, 5));
        assets.resource("Cities/nagasaki", city("nagasaki", 40, -40));
    }
    bool start() {
        return load("game", R"({"objects": [
            {"name": "Main Camera", "position": [0, 20, -11]},
            {"name": "playerTarget"},
            {"name": "City", "components": [{"type": "cityLoad", "leader": "/playerTarget", "view": "/Main Camera"}]}]})");
    }
    cityLoad& loader() { return *engine.find("City")->getComponent<cityLoad>(); }
};

}  // namespace

// The stored level picks the city; the leader starts on its start, the camera keeps its
// place behind the leader, and the mesh made at load is the city's.
TEST(CityLoad, TheStoredLevelsCityIsBuiltAndTheLeaderStartsInIt) {
    struct Case {
        int storedLevel;
        const char* name;
        Vec3 start;
    } cases[] = {{0, "Shanghai", {10, 0, 20}}, {1, "Shanghai", {10, 0, 20}}, {2, "bombay", {-30, 0, 5}},
                 {3, "Nagasaki", {40, 0, -40}}, {-4, "Shanghai", {10, 0, 20}}};
    for (const Case& c : cases) {
        CityWorld w;
        w.store.setInt("level", c.storedLevel);
        ASSERT_TRUE(w.start()) << w.lastError;
        EXPECT_EQ(w.loader().cityName, c.name) << "stored level " << c.storedLevel;
        EXPECT_NE(w.engine.findByPath("/City/" + citySlug(c.name) + "/Start"), nullptr) << c.name;
        const Vec3 p = w.engine.find("playerTarget")->position();
        EXPECT_EQ(p.x, c.start.x) << c.name;
        EXPECT_EQ(p.z, c.start.z) << c.name;
        const Vec3 cam = w.engine.find("Main Camera")->position();
        EXPECT_EQ(cam.x - p.x, 0) << c.name;
        EXPECT_EQ(cam.y, 20) << c.name;
        EXPECT_EQ(cam.z - p.z, -11) << c.name;
        // The mesh stands on this city's plate and no other.
        nav::NavWorld& nav = w.engine.service<NavSystem>().world();
        ASSERT_TRUE(nav.isBuilt()) << c.name;
        EXPECT_GE(nav.addAgent(c.start, {}), 0) << c.name;
        const Vec3 elsewhere = c.start.x == 10 ? Vec3{-30, 0, 5} : Vec3{10, 0, 20};
        EXPECT_LT(nav.addAgent(elsewhere, {}), 0) << c.name << ": another city's ground is in the mesh";
    }
}

// A city that is not there is an error naming it; the level still loads, the leader stays put.
TEST(CityLoad, AMissingCityIsAnErrorNotACrash) {
    CityWorld w;
    w.store.setInt("level", 4);  // Busan: not among the cities written
    LogCapture log;
    ASSERT_TRUE(w.start()) << w.lastError;
    EXPECT_TRUE(log.contains(LogLevel::Error, "Cities/busan"));
    EXPECT_EQ(w.loader().cityName, "Busan");
    EXPECT_EQ(w.engine.find("playerTarget")->position().x, 0);
    w.frames(3);
}

// Past the list's end the city is drawn at random, and the caption names the city drawn.
TEST(CityLoad, TheCaptionNamesTheCityTheLevelStandsIn) {
    std::set<std::string> seen;
    for (int seed = 0; seed < 30; ++seed) {
        random::seed(static_cast<unsigned>(seed));
        LevelWorld w;
        for (std::string_view name : kCityNames)
            w.assets.resource("Cities/" + citySlug(name), city(citySlug(name), 0, 0));
        w.store.setInt("level", 40);
        std::string text = w.sceneText();
        // The small level with a city object and the manager told of it.
        text.replace(text.find(R"({"name": "GameManage")"), 0,
                     R"({"name": "City", "components": [{"type": "cityLoad", "leader": "/playerTarget"}]}, )");
        text.replace(text.find(R"("btnRecoverCD")"), 0, R"("city": "/City", )");
        ASSERT_TRUE(w.load("game", text)) << w.lastError;
        w.frames(1);
        const std::string caption = w.text("/Canvas/LevelText");
        const cityLoad& c = *w.engine.find("City")->getComponent<cityLoad>();
        EXPECT_EQ(caption, "Level  40 - " + c.cityName);
        EXPECT_NE(w.engine.findByPath("/City/" + citySlug(c.cityName)), nullptr) << c.cityName;
        seen.insert(c.cityName);
    }
    EXPECT_GT(seen.size(), 8u);
}
