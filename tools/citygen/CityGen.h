#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace citygen {

// Key order is kept so that the files read name, tag, transform, components, children.
using Json = nlohmann::ordered_json;

// Millimetres are plenty for a level, and rounding keeps the files free of 0.30000000000000004.
Json num(double v);
Json vec2(double x, double y);
Json vec3(double x, double y, double z);

// A component object: {"type": type, fields...} in the given order.
Json component(const std::string& type, std::initializer_list<std::pair<const char*, Json>> fields = {});

// A scene object with the fields that are set; an empty components or children list is left out.
struct Node {
    Json json = Json::object();
    explicit Node(const std::string& name);
    Node& tag(const std::string& t);
    Node& active(bool on);
    Node& position(double x, double y, double z);
    Node& rotation(double x, double y, double z);
    Node& scale(double x, double y, double z);
    Node& add(Json comp);
    Node& child(Node c);
    Json done() const { return json; }
    int objectCount() const;
};

// A point on the ground turned about the vertical axis by `yawDeg`, as the engine turns
// an object with rotation [0, yaw, 0] (local +X goes to -Z at 90 degrees).
std::pair<double, double> yawed(double x, double z, double yawDeg);

// Small, fixed generator so that the output is the same with every standard library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint32_t next();
    double uniform(double lo, double hi);  // [lo, hi)
    int below(int n);                      // [0, n)

private:
    std::uint64_t state_;
};

struct Output {
    std::string path;  // below the repository root
    Json json;
};

struct SceneStats {
    int objects = 0, buildings = 0, barriers = 0, links = 0, walkPoints = 0, spawnPoints = 0, props = 0;
};

struct CityStats {
    std::string name;
    SceneStats scene;
    int closed = 0;  // streets built over
};

Output gameScene(SceneStats& stats);
// One city per name of the level list, and the pieces they are built of.
std::vector<Output> cities(std::vector<CityStats>& stats);
std::vector<Output> templates();
// The civilian template of look n (0-3), also written out in the level scene.
Json civilian(int n);

// Indented JSON where any value that fits on one line stays on one line.
std::string format(const Json& value);

}  // namespace citygen
