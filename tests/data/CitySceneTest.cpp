// The generated level "game" in each city of the level list, read as plain data: its
// markers, its references and the navigation mesh that its geometry and links make, built
// the way the level loader does (the city under "/City", the leader on its start).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/DataFile.h"
#include "engine/math/Mat4.h"
#include "engine/nav/NavWorld.h"
#include "game/level/cityNames.h"
#include "game/state/SceneNames.h"

using namespace engine;
using nlohmann::json;

namespace {

const std::string kScene = std::string(SHAMBLE_SOURCE_DIR) + "/assets/scenes/game.json";
const std::string kResources = std::string(SHAMBLE_SOURCE_DIR) + "/assets/resources/";
constexpr float kStep = 0.02f;

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

Vec3 vec3(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

struct Point {
    std::string path;
    Vec3 position;
};

struct Reference {
    std::string from, path;  // the object holding the field, and the field's value
};

struct AssetUse {
    std::string file;  // below assets/
    std::string where;
};

// Everything the level loader would hand the navigation system, plus what the tests look up.
struct City {
    nav::StaticGeometry geometry;
    std::vector<nav::OffMeshLink> links;
    nav::NavSettings settings;
    std::map<std::string, std::vector<Point>> tagged;  // active objects only, as tag searches see them
    std::set<std::string> paths;                       // every object, "/A/B"
    std::vector<Reference> references;
    std::vector<AssetUse> assets;
    int navLinkComponents = 0;
    int navSettingsObjects = 0;
    std::vector<std::string> problems;
};

// Mirrors GameObject: world matrix through the parent chain, rotation as the product of
// local rotations, lossy scale as the product of local scales.
struct Pose {
    Mat4 matrix = Mat4::identity();
    Quat rotation{};
    Vec3 scale{1, 1, 1};
};

// Which fields name a file, and where that file lives below assets/.
struct AssetField {
    const char* type;
    const char* field;
    const char* folder;
    const char* extension;
};
const AssetField kAssetFields[] = {
    {"MeshRenderer", "model", "models/", ".json"},     {"MeshRenderer", "texture", "textures/", ".png"},
    {"Image", "sprite", "textures/", ".png"},          {"Button", "normalSprite", "textures/", ".png"},
    {"Button", "pressedSprite", "textures/", ".png"},  {"VirtualJoystick", "baseTexture", "textures/", ".png"},
    {"VirtualJoystick", "knobTexture", "textures/", ".png"}, {"HPshow", "blood_red", "textures/", ".png"},
    {"HPshow", "blood_green", "textures/", ".png"},    {"HPshow", "blood_black", "textures/", ".png"},
    {"player", "zombieColor", "textures/", ".png"},    {"gameManage", "zombieColor", "textures/", ".png"},
    {"gameManage", "zombieObj", "resources/", ".json"}, {"create", "people", "resources/", ".json"},
    {"atk", "atkObj", "resources/", ".json"},          {"Animator", "graph", "anim/", ".json"},
};

void collectAssets(const json& component, const std::string& type, const std::string& where, City& city) {
    for (const AssetField& a : kAssetFields) {
        if (type != a.type || !component.contains(a.field)) continue;
        const json& v = component[a.field];
        for (const json& name : v.is_array() ? v : json::array({v}))
            city.assets.push_back({a.folder + name.get<std::string>() + a.extension, where + " " + type + "." + a.field});
    }
}

// Whether a template file (or one it cannot be read as) holds anything of the level's geometry.
bool holdsGeometry(const std::string& file) {
    std::ifstream in(file);
    const json t = json::parse(in, nullptr, false);
    if (t.is_discarded()) return true;
    bool found = false;
    std::function<void(const json&)> visit = [&](const json& n) {
        for (const json& c : n.value("components", json::array()))
            for (const char* type : {"MeshRenderer", "NavGeometry", "Collider", "OffMeshLink"})
                if (c.value("type", "") == type) found = true;
        for (const json& c : n.value("children", json::array())) visit(c);
    };
    visit(t);
    return found;
}

json readTemplate(const std::string& path) {
    static std::map<std::string, json> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    std::ifstream in(kResources + path + ".json");
    return cache[path] = json::parse(in, nullptr, false);
}

// A template copy as the loader makes it: the template's data with the copy's own fields over it.
json expand(const json& copy) {
    json t = readTemplate(copy["template"].get<std::string>());
    if (t.is_discarded()) return t;
    for (auto it = copy.begin(); it != copy.end(); ++it)
        if (it.key() != "template") t[it.key()] = it.value();
    return t;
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

// A template's root has the path "" so that its "/Child" paths read as they do inside it.
void walk(const json& node, const std::string& parentPath, const Pose& parent, bool parentActive, City& city,
          bool templateRoot = false) {
    const std::string name = node.value("name", std::string("GameObject"));
    const std::string path = templateRoot ? "" : parentPath + "/" + name;
    if (node.contains("template")) {
        // Geometry inside a template would be missed here and by anyone reading the scene;
        // the screens every scene shares (UI/) are templates, and must hold none.
        const std::string t = node["template"].get<std::string>();
        if (t.rfind("UI/", 0) == 0) {
            if (holdsGeometry(kResources + t + ".json"))
                city.problems.push_back(path + ": a shared screen holds geometry of the level");
            // Its objects can be named from the scene; its own paths start at its root, so
            // its references are checked with the templates, not here.
            std::function<void(const json&, const std::string&)> enter = [&](const json& n, const std::string& at) {
                const std::string here = at + "/" + n.value("name", std::string("GameObject"));
                city.paths.insert(here);
                for (const json& c : n.value("children", json::array())) enter(c, here);
            };
            const json screen = expand(node);
            if (!screen.is_discarded()) enter(screen, parentPath);
            return;
        }
        const json expanded = expand(node);
        if (expanded.is_discarded()) city.problems.push_back(path + ": no template '" + t + "'");
        else walk(expanded, parentPath, parent, parentActive, city, templateRoot);
        return;
    }
    city.paths.insert(path);
    if (templateRoot) city.paths.insert("/");  // a template's "/" is its copy's root
    Vec3 position = node.contains("position") ? vec3(node["position"]) : Vec3{};
    Quat rotation{};
    if (auto r = node.find("rotation"); r != node.end())
        rotation = r->size() == 3 ? Quat::euler((*r)[0].get<float>(), (*r)[1].get<float>(), (*r)[2].get<float>())
                                  : Quat{(*r)[0].get<float>(), (*r)[1].get<float>(), (*r)[2].get<float>(),
                                         (*r)[3].get<float>()}.normalized();
    Vec3 scale{1, 1, 1};
    if (auto s = node.find("scale"); s != node.end()) {
        if (s->is_number()) scale = Vec3{1, 1, 1} * s->get<float>();
        else scale = vec3(*s);
    }
    Pose pose{parent.matrix * Mat4::trs(position, rotation, scale), parent.rotation * rotation,
              engine::scale(parent.scale, scale)};
    const Vec3 world = parent.matrix.transformPoint(position);
    const bool active = parentActive && node.value("active", true);

    if (active && node.contains("tag")) city.tagged[node["tag"].get<std::string>()].push_back({path, world});
    for (const json& c : node.value("components", json::array())) {
        const std::string type = c.value("type", std::string());
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it->is_string() && (it->get<std::string>().rfind("/", 0) == 0 || it->get<std::string>().rfind("./", 0) == 0))
                city.references.push_back({path, it->get<std::string>()});
        collectAssets(c, type, path.empty() ? "/" : path, city);
        if (type == "NavLink") ++city.navLinkComponents;
        if (type == "NavMeshSettings") ++city.navSettingsObjects;
        if (!active) continue;  // the navigation system skips inactive objects
        if (type == "NavGeometry") {
            Vec3 size = c.contains("size") ? vec3(c["size"]) : Vec3{1, 1, 1};
            Vec3 s = engine::scale(size, pose.scale);
            Vec3 half{std::abs(s.x) * 0.5f, std::abs(s.y) * 0.5f, std::abs(s.z) * 0.5f};
            if (c.value("shape", std::string("Box")) == "Ground") city.geometry.addGround(world, half.x, half.z);
            else city.geometry.addBox(world, half, pose.rotation);
        } else if (type == "NavLink") {
            if (c.contains("endObject")) {
                city.problems.push_back(path + ": NavLink endObject is not read by this test; give the end point");
                continue;
            }
            city.links.push_back({world, c.contains("end") ? vec3(c["end"]) : Vec3{}, c.value("radius", 0.6f),
                                  c.value("bidirectional", true)});
        } else if (type == "NavMeshSettings") {
            city.settings.cellSize = c.value("cellSize", city.settings.cellSize);
            city.settings.cellHeight = c.value("cellHeight", city.settings.cellHeight);
            city.settings.agentRadius = c.value("agentRadius", city.settings.agentRadius);
            city.settings.agentHeight = c.value("agentHeight", city.settings.agentHeight);
            city.settings.agentMaxClimb = c.value("agentMaxClimb", city.settings.agentMaxClimb);
        }
    }
    for (const json& child : node.value("children", json::array())) walk(child, path, pose, active, city);
    for (const json& c : node.value("components", json::array()))
        if (c.value("type", std::string()) == "Placements")
            for (const json& child : placed(c)) walk(child, path, pose, active, city);
}

// The level scene as it stands in one city: the city under "/City", the leader and the
// camera moved to its start, as cityLoad does.
json sceneIn(const json& scene, const std::string& slug, Vec3& start) {
    json s = scene;
    const json cityData = readTemplate("Cities/" + slug);
    start = {};
    for (const json& c : cityData.value("children", json::array()))
        if (c.value("name", "") == "Start") start = vec3(c["position"]);
    Vec3 from{};
    for (json& o : s["objects"])
        if (o.value("name", "") == "playerTarget") {
            from = vec3(o["position"]);
            o["position"] = {start.x, start.y, start.z};
        }
    for (json& o : s["objects"]) {
        if (o.value("name", "") == "City") o["children"].push_back({{"template", "Cities/" + slug}});
        if (o.value("name", "") == "Main Camera") {
            const Vec3 p = vec3(o["position"]) + (start - from);
            o["position"] = {p.x, p.y, p.z};
        }
    }
    return s;
}

std::vector<std::string> citySlugs() {
    std::vector<std::string> out;
    for (std::string_view name : kCityNames)
        if (std::find(out.begin(), out.end(), citySlug(name)) == out.end()) out.push_back(citySlug(name));
    return out;
}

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

class CityScene : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string error;
        file = DataFile::load(kScene, error);
        ASSERT_TRUE(file) << error;
        city = std::make_unique<City>();
        Vec3 start;
        const json scene = sceneIn(file->root(), GetParam(), start);
        for (const json& o : scene.at("objects")) walk(o, "", Pose{}, true, *city);
        withLinks = std::make_unique<nav::NavWorld>();
        withoutLinks = std::make_unique<nav::NavWorld>();
        built = withLinks->build(city->geometry, city->links, city->settings, error);
        buildError = error;
        builtWithoutLinks = withoutLinks->build(city->geometry, {}, city->settings, error);
        ASSERT_TRUE(built) << buildError;
        ASSERT_TRUE(builtWithoutLinks);
    }
    const std::vector<Point>& tagged(const std::string& tag) { return city->tagged[tag]; }

    std::shared_ptr<const DataFile> file;
    std::unique_ptr<City> city;
    std::unique_ptr<nav::NavWorld> withLinks, withoutLinks;
    bool built = false, builtWithoutLinks = false;
    std::string buildError;
};

TEST_P(CityScene, HasTheMarkersTheLevelSearchesForSpreadOverTheCity) {
    EXPECT_EQ(file->root().value("name", std::string()), "game");
    EXPECT_TRUE(city->problems.empty()) << city->problems.front();
    EXPECT_GE(tagged("enemyWalkPoint").size(), 12u);
    EXPECT_GE(tagged("createPeoplePoint").size(), 6u);
    EXPECT_GE(city->navLinkComponents, 4);
    EXPECT_EQ(city->navSettingsObjects, 1);
    EXPECT_FLOAT_EQ(city->settings.cellSize, 0.3f);
    ASSERT_EQ(tagged("Player").size(), 1u);
    EXPECT_EQ(tagged("Player")[0].path, "/playerTarget");
    EXPECT_EQ(tagged("MainCamera").size(), 1u);
    EXPECT_EQ(tagged("gameManage").size(), 1u);
    // Rivals start on walk points: every quarter of the city gets some.
    int quarters[4] = {};
    for (const Point& p : tagged("enemyWalkPoint")) ++quarters[(p.position.x > 0 ? 1 : 0) + (p.position.z > 0 ? 2 : 0)];
    for (int q : quarters) EXPECT_GE(q, 2);
}

TEST_P(CityScene, EveryObjectPathInAComponentNamesAnObject) {
    ASSERT_FALSE(city->references.empty());
    for (const Reference& r : city->references) {
        std::string target = r.path[0] == '/' ? r.path : r.from + r.path.substr(1);
        EXPECT_TRUE(city->paths.count(target)) << r.from << " refers to '" << r.path << "', which is not in the scene";
    }
}

// The scene and every template: each file a field names is there, each path inside a
// template names one of its objects.
TEST_P(CityScene, EveryFileAndTemplatePathNamedExists) {
    const std::string assets = std::string(SHAMBLE_SOURCE_DIR) + "/assets/";
    std::vector<AssetUse> uses = city->assets;
    for (std::string_view fixed : {resources::enemyTarget, resources::name, resources::peoplePoint, resources::zhishi,
                                   resources::peopleHit, resources::getCoin, resources::corpseHit, resources::birthFx})
        uses.push_back({"resources/" + std::string(fixed) + ".json", "loaded by name in the game"});
    int templatesRead = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(assets + "resources")) {
        if (entry.path().extension() != ".json") continue;
        std::string error;
        auto t = DataFile::load(entry.path().string(), error);
        ASSERT_TRUE(t) << error;
        City inside;
        walk(t->root(), "", Pose{}, true, inside, true);
        ++templatesRead;
        const std::string where = entry.path().lexically_relative(assets).string();
        EXPECT_TRUE(inside.problems.empty()) << where << ": " << inside.problems.front();
        EXPECT_EQ(t->root().value("name", std::string()).find('/'), std::string::npos) << where;
        for (const Reference& r : inside.references) {
            std::string target = r.path[0] == '/' ? r.path : r.from + r.path.substr(1);
            EXPECT_TRUE(inside.paths.count(target)) << where << ": '" << r.path << "' names no object";
        }
        for (AssetUse& u : inside.assets) uses.push_back({u.file, where + u.where});
    }
    EXPECT_GE(templatesRead, 21 + 25);
    for (const AssetUse& u : uses) EXPECT_TRUE(std::filesystem::exists(assets + u.file)) << u.where << ": no " << u.file;
}

TEST_P(CityScene, WalkAndSpawnPointsStandOnTheMesh) {
    for (const char* tag : {"enemyWalkPoint", "createPeoplePoint", "Player"})
        for (const Point& p : tagged(tag)) {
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
    const Vec3 start = tagged("Player").at(0).position;
    std::vector<std::pair<nav::AgentId, Point>> walkers;
    for (const char* tag : {"enemyWalkPoint", "createPeoplePoint"})
        for (const Point& p : tagged(tag)) {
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
    ASSERT_FALSE(city->links.empty());
    for (size_t i = 0; i < city->links.size(); ++i) {
        const nav::OffMeshLink& l = city->links[i];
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
    for (const nav::OffMeshLink& l : city->links) {
        const Vec3 mid = (l.start + l.end) * 0.5f;
        Vec3 d = l.end - l.start;
        d.y = 0;
        d = d.normalized();
        const Vec3 n{-d.z, 0, d.x};
        const Point* before = nullptr;
        const Point* after = nullptr;
        float bestBefore = 1e9f, bestAfter = 1e9f;
        for (const Point& p : tagged("enemyWalkPoint")) {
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

INSTANTIATE_TEST_SUITE_P(EveryCity, CityScene, ::testing::ValuesIn(citySlugs()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

// Neighbouring levels stand in different streets and start the leader elsewhere.
TEST(CityList, EachLevelHasItsOwnStreetsAndStart) {
    struct Plan {
        Vec3 start;
        std::set<std::vector<float>> buildings;  // the placements of every building piece
    };
    auto planOf = [](const std::string& slug) {
        Plan p;
        City c;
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
