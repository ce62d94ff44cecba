// The generated level "game" as the game loads it in each city of the level list (the
// city under "/City", the leader on its start): its markers, its references, the files its
// fields name and the navigation mesh that its geometry and links make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/nav/NavComponents.h"
#include "game/level/cityNames.h"
#include "game/state/SceneNames.h"
#include "support/ShippedLevel.h"

using namespace engine;
using nlohmann::json;

namespace {

const std::string kResources = std::string(SHAMBLE_SOURCE_DIR) + "/assets/resources/";
constexpr float kStep = 0.02f;

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct Point {
    std::string path;
    Vec3 position;
};

struct AssetUse {
    std::string file;  // below assets/
    std::string where;
};

// Where the file an asset field names lives, by the type the field holds.
struct AssetFolder {
    std::type_index type;
    const char* folder;
    const char* extension;
};
const AssetFolder kAssetFolders[] = {
    {typeid(Texture), "textures/", ".png"},
    {typeid(ModelName), "models/", ".json"},
    {typeid(GraphName), "anim/", ".json"},
    {typeid(Template), "resources/", ".json"},
};

// Every file the asset fields of `object` and its children name, as their field tables write them.
void collectAssets(const GameObject& object, const std::string& where, std::vector<AssetUse>& out) {
    for (const auto& c : object.components())
        for (const auto& entry : c->type().fields().entries())
            for (const AssetFolder& a : kAssetFolders) {
                if (entry.value != a.type) continue;
                const json v = entry.write(*c);
                for (const json& name : v.is_array() ? v : json::array({v}))
                    if (name.is_string() && !name.get<std::string>().empty())
                        out.push_back({a.folder + name.get<std::string>() + a.extension,
                                       where + " " + c->type().name() + "." + entry.name});
            }
    for (const GameObject* child : object.children()) collectAssets(*child, where, out);
}

std::string pathOf(const GameObject& o) { return describeRefTarget(&o); }

struct Walk {
    bool arrived = false;
    float widest = 0;  // farthest the agent got from the straight line between the ends
};

// Steps one agent from `from` towards `to` until it is within a metre of it.
Walk walkTo(nav::NavWorld& world, Vec3 from, Vec3 to, int steps) {
    nav::AgentParams params;
    params.radius = 0.35f;
    params.speed = 3.5f;
    params.acceleration = 12;
    Walk w;
    const nav::AgentId id = world.addAgent(from, params);
    if (id < 0) return w;
    world.setDestination(id, to);
    Vec3 d = to - from;
    d.y = 0;
    d = d.normalized();
    const Vec3 across{-d.z, 0, d.x};
    for (int i = 0; i < steps && !w.arrived; ++i) {
        world.update(kStep);
        const Vec3 p = world.position(id);
        w.widest = std::max(w.widest, std::abs(dot(p - from, across)));
        w.arrived = flatDistance(p, to) < 1.0f;
    }
    world.removeAgent(id);
    return w;
}

bool reaches(nav::NavWorld& world, Vec3 from, Vec3 to, int steps) { return walkTo(world, from, to, steps).arrived; }

// The first level of each city in the list (level 1 shows entry 1; entry 0 is the same city).
std::vector<int> levelPerCity() {
    std::vector<int> levels;
    std::vector<std::string> seen;
    for (size_t level = 1; level < kCityNames.size(); ++level) {
        const std::string slug = citySlug(kCityNames[level]);
        if (std::find(seen.begin(), seen.end(), slug) != seen.end()) continue;
        seen.push_back(slug);
        levels.push_back(static_cast<int>(level));
    }
    return levels;
}

class CityScene : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        LogCapture capture;
        level = std::make_unique<ShippedLevel>(GetParam(), false);
        ASSERT_TRUE(level->load());
        loadErrors = capture.count(LogLevel::Error);
        Engine& e = level->engine;
        for (const char* tag : {"enemyWalkPoint", "createPeoplePoint", "Player", "MainCamera", "gameManage"})
            for (GameObject* o : e.findWithTag(tag))
                if (o->activeInHierarchy()) tagged[tag].push_back({pathOf(*o), o->position()});
        for (const auto& o : e.objects()) {
            if (o->getComponent<NavLink>()) ++navLinkComponents;
            if (o->getComponent<NavMeshSettings>()) ++navSettingsObjects;
        }
        input = std::make_unique<NavSystem::Input>(e.service<NavSystem>().collect());
        withLinks = std::make_unique<nav::NavWorld>();
        withoutLinks = std::make_unique<nav::NavWorld>();
        std::string error;
        ASSERT_TRUE(withLinks->build(input->geometry, input->links, input->settings, error)) << error;
        ASSERT_TRUE(withoutLinks->build(input->geometry, {}, input->settings, error)) << error;
    }
    const std::vector<Point>& tagged_(const std::string& tag) { return tagged[tag]; }

    std::unique_ptr<ShippedLevel> level;
    int loadErrors = 0;
    std::map<std::string, std::vector<Point>> tagged;  // active objects only, as tag searches see them
    int navLinkComponents = 0, navSettingsObjects = 0;
    std::unique_ptr<NavSystem::Input> input;
    std::unique_ptr<nav::NavWorld> withLinks, withoutLinks;
};

TEST_P(CityScene, HasTheMarkersTheLevelSearchesForSpreadOverTheCity) {
    EXPECT_EQ(level->engine.scenes().activeScene(), "game");
    EXPECT_GE(tagged_("enemyWalkPoint").size(), 12u);
    EXPECT_GE(tagged_("createPeoplePoint").size(), 6u);
    EXPECT_GE(navLinkComponents, 4);
    EXPECT_EQ(navSettingsObjects, 1);
    EXPECT_FLOAT_EQ(input->settings.cellSize, 0.3f);
    ASSERT_EQ(tagged_("Player").size(), 1u);
    EXPECT_EQ(tagged_("Player")[0].path, "/playerTarget");
    EXPECT_EQ(tagged_("MainCamera").size(), 1u);
    EXPECT_EQ(tagged_("gameManage").size(), 1u);
    // Rivals start on walk points: every quarter of the city gets some.
    int quarters[4] = {};
    for (const Point& p : tagged_("enemyWalkPoint")) ++quarters[(p.position.x > 0 ? 1 : 0) + (p.position.z > 0 ? 2 : 0)];
    for (int q : quarters) EXPECT_GE(q, 2);
}

// The loader fails a file whose object path names nothing (or an object without the
// component the field wants), and the navigation build logs its faults: a clean load is both.
TEST_P(CityScene, EveryObjectPathInAComponentNamesAnObject) {
    EXPECT_EQ(loadErrors, 0);
    EXPECT_GT(level->engine.objectCount(), 100u);
}

TEST_P(CityScene, WalkAndSpawnPointsStandOnTheMesh) {
    for (const char* tag : {"enemyWalkPoint", "createPeoplePoint", "Player"})
        for (const Point& p : tagged_(tag)) {
            // An agent is placed only near the mesh; its place is the nearest mesh point.
            const nav::AgentId id = withLinks->addAgent(p.position, {});
            ASSERT_GE(id, 0) << p.path << " has no mesh near it";
            EXPECT_LT(distance(withLinks->position(id), p.position), 1.0f) << p.path;
            EXPECT_LT(distance(withLinks->closestPoint(p.position), p.position), 1.0f) << p.path;
            withLinks->removeAgent(id);
        }
}

// A point on a closed-off piece of mesh (inside a building's walls, boxed in by parked
// cars) passes the test above; walking there from the start shows it is in the city.
TEST_P(CityScene, EveryWalkAndSpawnPointCanBeReachedFromTheStart) {
    const Vec3 start = tagged_("Player").at(0).position;
    std::vector<std::pair<nav::AgentId, Point>> walkers;
    for (const char* tag : {"enemyWalkPoint", "createPeoplePoint"})
        for (const Point& p : tagged_(tag)) {
            nav::AgentParams params;
            params.radius = 0.35f;
            const nav::AgentId id = withLinks->addAgent(start, params);
            ASSERT_GE(id, 0);
            withLinks->setDestination(id, p.position);
            walkers.push_back({id, p});
        }
    std::vector<bool> arrived(walkers.size(), false);
    size_t left = walkers.size();
    // From a start off the middle the farthest point is up to 350 m away round the blocks
    // and the streets built over: 100 s at 3.5 m/s.
    for (int step = 0; step < 5000 && left > 0; ++step) {
        withLinks->update(kStep);
        for (size_t i = 0; i < walkers.size(); ++i)
            if (!arrived[i] && flatDistance(withLinks->position(walkers[i].first), walkers[i].second.position) < 1.0f) {
                arrived[i] = true;
                --left;
            }
    }
    for (size_t i = 0; i < walkers.size(); ++i) {
        EXPECT_TRUE(arrived[i]) << walkers[i].second.path << " not reached; the agent stopped at "
                                << withLinks->position(walkers[i].first).x << ", "
                                << withLinks->position(walkers[i].first).z;
        withLinks->removeAgent(walkers[i].first);
    }
}

TEST_P(CityScene, EveryBarrierClosesItsStreetAndItsLinksHopIt) {
    ASSERT_FALSE(input->links.empty());
    for (size_t i = 0; i < input->links.size(); ++i) {
        const nav::OffMeshLink& l = input->links[i];
        for (Vec3 end : {l.start, l.end})
            EXPECT_LT(flatDistance(withLinks->closestPoint(end), end), l.radius) << "link " << i << " end off the mesh";
        // Three metres apart: a few seconds over the link, a detour round a block without it.
        const int steps = 300;
        EXPECT_TRUE(reaches(*withLinks, l.start, l.end, steps)) << "link " << i;
        EXPECT_TRUE(reaches(*withLinks, l.end, l.start, steps)) << "link " << i << " back";
        EXPECT_FALSE(reaches(*withoutLinks, l.start, l.end, steps)) << "link " << i << ": the street is open beside it";
    }
}

TEST_P(CityScene, WalkPointsOnEitherSideOfABarrierAreJoinedOverIt) {
    // Walk points in line with a link, nearest on each side of it.
    std::set<std::pair<std::string, std::string>> pairs;
    std::vector<std::pair<Point, Point>> routes;
    for (const nav::OffMeshLink& l : input->links) {
        const Vec3 mid = (l.start + l.end) * 0.5f;
        Vec3 d = l.end - l.start;
        d.y = 0;
        d = d.normalized();
        const Vec3 n{-d.z, 0, d.x};
        const Point* before = nullptr;
        const Point* after = nullptr;
        float bestBefore = 1e9f, bestAfter = 1e9f;
        for (const Point& p : tagged_("enemyWalkPoint")) {
            const float along = dot(p.position - mid, d), across = std::abs(dot(p.position - mid, n));
            if (across > 3) continue;
            if (along < 0 && -along < bestBefore) bestBefore = -along, before = &p;
            if (along > 0 && along < bestAfter) bestAfter = along, after = &p;
        }
        if (before && after && pairs.insert({before->path, after->path}).second) routes.push_back({*before, *after});
    }
    ASSERT_GE(routes.size(), 4u);
    for (const auto& [a, b] : routes) {
        const int steps = static_cast<int>(3 * flatDistance(a.position, b.position) / 3.5f / kStep);
        // Over the link the agent keeps to the street; without it, it has to go round a block.
        Walk over = walkTo(*withLinks, a.position, b.position, steps);
        EXPECT_TRUE(over.arrived) << a.path << " to " << b.path;
        EXPECT_LT(over.widest, 3.5f) << a.path << " to " << b.path << " left the street";
        Walk round = walkTo(*withoutLinks, a.position, b.position, steps);
        EXPECT_GT(round.widest, 8.0f) << a.path << " to " << b.path << ": the street is open without the link";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCity, CityScene, ::testing::ValuesIn(levelPerCity()),
                         [](const ::testing::TestParamInfo<int>& i) { return citySlug(kCityNames[static_cast<size_t>(i.param)]); });

// The level and every template: each file an asset field names is there; each template
// loads (its own paths naming its own objects) and a copy of it names only files that are.
TEST(CityFiles, EveryFileAndTemplatePathNamedExists) {
    ShippedLevel level(1, false);
    ASSERT_TRUE(level.load());
    Engine& e = level.engine;
    const std::string assets = e.assetRoot() + "/";
    std::vector<AssetUse> uses;
    for (const auto& o : e.objects())
        if (!o->parent()) collectAssets(*o, pathOf(*o), uses);
    const size_t inScene = uses.size();
    EXPECT_GT(inScene, 20u);
    for (std::string_view fixed : {resources::enemyTarget, resources::name, resources::peoplePoint, resources::zhishi,
                                   resources::peopleHit, resources::getCoin, resources::corpseHit, resources::birthFx})
        EXPECT_TRUE(e.resources().exists(fixed)) << fixed << ": loaded by name in the game";
    int templatesRead = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(assets + "resources")) {
        if (entry.path().extension() != ".json") continue;
        const std::string path = entry.path().lexically_relative(assets + "resources").replace_extension().generic_string();
        SCOPED_TRACE(path);
        LogCapture capture;
        Template t = e.resources().load(path);
        ASSERT_TRUE(t) << (capture.entries().empty() ? "" : capture.entries()[0].message);
        ++templatesRead;
        EXPECT_EQ(t.asset->file().root().value("name", std::string()).find('/'), std::string::npos);
        GameObject* copy = e.instantiate(t, {0, -500, 0}, {});
        ASSERT_NE(copy, nullptr);
        collectAssets(*copy, path, uses);
        e.remove(*copy);
    }
    EXPECT_GE(templatesRead, 21 + 25);
    EXPECT_GT(uses.size(), inScene);
    for (const AssetUse& u : uses) EXPECT_TRUE(std::filesystem::exists(assets + u.file)) << u.where << ": no " << u.file;
}

Vec3 vec3(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

json readTemplate(const std::string& path) {
    static std::map<std::string, json> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    std::ifstream in(kResources + path + ".json");
    return cache[path] = json::parse(in, nullptr, false);
}

// The copies a Placements component makes, as the children they become.
json placed(const json& c) {
    json out = json::array();
    const int stride = c.value("stride", 3);
    const json& at = c.at("at");
    for (size_t i = 0; i + static_cast<size_t>(stride) <= at.size(); i += static_cast<size_t>(stride)) {
        json copy = {{"template", c.at("piece")}, {"position", {at[i], at[i + 1], at[i + 2]}}};
        if (stride >= 4) copy["rotation"] = {0, at[i + 3], 0};
        if (stride == 7) copy["scale"] = {at[i + 4], at[i + 5], at[i + 6]};
        out.push_back(copy);
    }
    return out;
}

// Neighbouring levels stand in different streets and start the leader elsewhere.
TEST(CityList, EachLevelHasItsOwnStreetsAndStart) {
    struct Plan {
        Vec3 start;
        std::set<std::vector<float>> buildings;  // the placements of every building piece
    };
    auto planOf = [](const std::string& slug) {
        Plan p;
        const json t = readTemplate("Cities/" + slug);
        EXPECT_FALSE(t.is_discarded()) << slug;
        std::function<void(const json&)> visit = [&](const json& n) {
            if (n.value("name", "") == "Start") p.start = vec3(n["position"]);
            for (const json& comp : n.value("components", json::array()))
                if (comp.value("type", "") == "Placements" && comp.value("piece", "").rfind("City/building", 0) == 0)
                    for (const json& copy : placed(comp)) p.buildings.insert(copy["position"].get<std::vector<float>>());
            for (const json& ch : n.value("children", json::array())) visit(ch);
        };
        visit(t);
        return p;
    };
    for (size_t level = 1; level + 1 < kCityNames.size(); ++level) {
        const Plan a = planOf(citySlug(kCityNames[level])), b = planOf(citySlug(kCityNames[level + 1]));
        EXPECT_GT(flatDistance(a.start, b.start), 20.0f) << "levels " << level << " and " << level + 1 << " start together";
        std::vector<std::vector<float>> common;
        std::set_intersection(a.buildings.begin(), a.buildings.end(), b.buildings.begin(), b.buildings.end(),
                              std::back_inserter(common));
        // Blocks of the same layout share places by chance; a shared street plan would share most.
        EXPECT_LT(common.size(), a.buildings.size() / 2) << kCityNames[level] << " and " << kCityNames[level + 1];
    }
}

}  // namespace
