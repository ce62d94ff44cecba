// The level scene "game" (leader, camera, light, HUD, level manager and the ground every
// city shares) and one city per name of the level list, which the level loads at its start.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CityGen.h"
#include "CityPlan.h"
#include "game/level/cityNames.h"

namespace citygen {

namespace {

// A barrier runs from building line to building line and half a metre into both,
// so nothing walks round its ends over the sidewalk.
constexpr double kBarrierLength = kStreet + 2 * kSidewalk + 1;
// Link ends stand this far either side of the barrier: past the 0.9 m the mesh keeps
// clear of walls, with room to spare for the link's radius.
constexpr double kLinkReach = 1.5;
constexpr double kLinkRadius = 1.0;
constexpr double kLinkLanes[] = {-2, 2};  // two hop points a street, so a horde does not queue at one
// The city's pieces: one template each, placed by copies, so a city file holds little
// more than where things stand.
const std::string kPieces = "City/";

Json meshRenderer(const std::string& model, const std::string& texture, const char* color = nullptr,
                  bool castShadow = true) {
    Json c = component("MeshRenderer", {{"model", model}, {"texture", texture}});
    if (color) c["color"] = color;
    if (!castShadow) c["castShadow"] = false;
    return c;
}

// A box centred on the object: so that a box standing on the ground needs no object of its
// own, it reaches as far below the object as above it; the part under the ground is solid
// rock to the mesh builder and changes nothing.
Json navBox(double x, double halfHeight, double z) {
    return component("NavGeometry", {{"shape", "Box"}, {"size", vec3(x, 2 * halfHeight, z)}});
}

// A copy of one of the city's pieces.
Node piece(const std::string& name) {
    Node n(name);
    n.json = Json::object({{"template", kPieces + name}});
    return n;
}

// Copies of the city's pieces gathered by piece: one Placements a piece and kind of copy
// (place; place and yaw; place, yaw and scale), a few numbers a copy.
class Placer {
public:
    void add(const std::string& name, std::vector<double> numbers) {
        const int stride = static_cast<int>(numbers.size());
        auto it = std::find_if(lists_.begin(), lists_.end(), [&](const List& l) { return l.name == name && l.stride == stride; });
        if (it == lists_.end()) it = lists_.insert(lists_.end(), List{name, stride, Json::array()});
        for (double v : numbers) it->at.push_back(num(v));
    }
    // The copies straight under `parent`.
    void addTo(Node& parent) const {
        for (const List& l : lists_) {
            const bool alone = std::count_if(lists_.begin(), lists_.end(), [&](const List& o) { return o.name == l.name; }) == 1;
            Json fields = Json::object({{"type", "Placements"}, {"piece", kPieces + l.name}});
            if (l.stride != 3) fields["stride"] = l.stride;
            fields["at"] = l.at;
            parent.child(Node(alone ? l.name : l.name + "_" + std::to_string(l.stride)).add(fields));
        }
    }

private:
    struct List {
        std::string name;
        int stride;
        Json at;
    };
    std::vector<List> lists_;
};

// ---- blocks --------------------------------------------------------------------------

struct Lot {
    double u0, u1, v0, v1;
};

// Ways to fill the built-up square; alleys are a metre wide, too narrow for the mesh,
// so a block is solid to walkers whatever its layout.
std::vector<Lot> layout(int kind) {
    const double a = kLot, g0 = -1.5, g1 = -0.5;
    switch (kind) {
        case 0: return {{-a, a, -a, a}};
        case 1: return {{-a, g0, -a, a}, {g1, a, -a, a}};
        case 2: return {{-a, a, -a, g0}, {-a, a, g1, a}};
        case 3: return {{-a, g0, -a, g0}, {g1, a, -a, g0}, {-a, g0, g1, a}, {g1, a, g1, a}};
        default: return {{-a, -2.5, -a, a}, {-1.5, 2.5, -a, a}, {3.5, a, -a, a}};
    }
}

struct BuildingModel {
    const char* name;
    double top;              // height of the model's body, before scaling
    double minScale, maxScale;  // height scale range
};

const BuildingModel kTower{"building_a", 2.4, 5.0, 7.0};       // 12-17 m
const BuildingModel kShops{"building_b", 1.08, 4.0, 6.0};      // 4-6.5 m
const BuildingModel kApartments{"building_c", 1.9, 5.0, 7.0};  // 9.5-13 m
const BuildingModel kHouse{"building_d", 0.8, 5.0, 6.5};       // 4-5 m to the ridge

const BuildingModel& pickModel(double area, Rng& rng) {
    int r = rng.below(10);
    if (area >= 100) return r < 5 ? kTower : kApartments;
    if (area >= 45) return r < 4 ? kApartments : kShops;
    return r < 5 ? kShops : kHouse;
}


const BuildingModel* const kModels[] = {&kTower, &kShops, &kApartments, &kHouse};

Node sidewalkPiece() {
    return Node("Sidewalk")
        .scale(kBlock, 1, kBlock)
        .add(meshRenderer("sidewalk", "sidewalk", nullptr, false))
        .add(navBox(1, kSidewalkTop, 1));
}

Node buildingPiece(const BuildingModel& m) {
    return Node("Building")
        .tag("Occluder")  // the camera sees through it when it hides the leader
        .add(meshRenderer(m.name, m.name))
        .add(navBox(1, m.top, 1));
}

// A block's sidewalk slab and buildings, straight under `blocks`: a parent per block
// would add 63 objects and nothing a designer needs.
// Outskirts blocks (`walkable` false) are scenery past the city's edge wall: no
// navigation geometry, written out in the level scene; a city's own blocks are copies.
void block(Node& blocks, Placer& placer, int col, int row, Rng& rng, SceneStats& stats, bool walkable = true) {
    const std::string id = std::to_string(col) + "_" + std::to_string(row);
    const double bx = blockAt(col), bz = blockAt(row);
    if (walkable) placer.add("Sidewalk", {bx, 0, bz});
    else blocks.child(Node("Sidewalk_" + id).position(bx, 0, bz).scale(kBlock, 1, kBlock).add(meshRenderer("sidewalk", "sidewalk", nullptr, false)));
    const int kinds[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4};
    std::vector<Lot> lots = layout(kinds[rng.below(10)]);
    const bool mirror = rng.below(2) == 1;
    int n = 0;
    for (const Lot& l : lots) {
        double u0 = mirror ? -l.u1 : l.u0, u1 = mirror ? -l.u0 : l.u1;
        double w = u1 - u0, d = l.v1 - l.v0;
        const BuildingModel& m = pickModel(w * d, rng);
        double hs = rng.uniform(m.minScale, m.maxScale);
        const double x = bx + (u0 + u1) / 2, z = bz + (l.v0 + l.v1) / 2;
        if (walkable) {
            placer.add(m.name, {x, kSidewalkTop, z, 0, w, hs, d});
        } else {
            blocks.child(Node("Building_" + id + "_" + std::to_string(n))
                             .position(x, kSidewalkTop, z)
                             .tag("Occluder")
                             .scale(w, hs, d)
                             .add(meshRenderer(m.name, m.name)));
        }
        ++n;
        ++stats.buildings;
    }
}

// A street built over: the blocks either side become one, with a building across the
// street from one building line to the other.
void closures(Placer& placer, const CityPlan& plan, Rng& rng, SceneStats& stats) {
    for (const Segment& s : plan.closed) {
        const double across = kStreet + 2 * kSidewalk, along = 2 * kLot;
        placer.add("Sidewalk", {s.x(), 0, s.z(), 0, s.alongZ ? kStreet : kBlock, 1, s.alongZ ? kBlock : kStreet});
        const BuildingModel& m = pickModel(across * along, rng);
        const double hs = rng.uniform(m.minScale, m.maxScale);
        placer.add(m.name, {s.x(), kSidewalkTop, s.z(), 0, s.alongZ ? across : along, hs, s.alongZ ? along : across});
        ++stats.buildings;
    }
}

Node park(const CityPlan& plan) {
    Node p("Park");
    p.position(blockAt(plan.parkCol), 0, blockAt(plan.parkRow));
    Placer placer;
    placer.add("Sidewalk", {0, 0, 0});
    p.child(Node("Grass")
                .position(0, kSidewalkTop + 0.003, 0)
                .scale(2 * kLot, 1, 2 * kLot)
                .add(meshRenderer("plane", "grass", nullptr, false)));
    const Spot trees[] = {{-4.5, -4.5}, {4.5, -4.5}, {-4.5, 4.5}, {4.5, 4.5}, {0, -5.5}, {0, 5.5}, {-5.5, 0}, {5.5, 0}};
    for (const Spot& t : trees) placer.add("Tree", {t.x, kSidewalkTop, t.z});
    // Benches round the lamp in the middle, each facing it.
    const struct {
        double x, z, yaw;
    } benches[] = {{0, -2.4, 0}, {0, 2.4, 180}, {-2.4, 0, 90}, {2.4, 0, -90}};
    for (const auto& b : benches) placer.add("Bench", {b.x, kSidewalkTop, b.z, b.yaw});
    placer.add("Lamp", {0, kSidewalkTop, 0});
    placer.addTo(p);
    return p;
}

Node treePiece() {
    return Node("Tree").tag("Occluder").scale(1.2, 1.2, 1.2).add(meshRenderer("tree", "props")).add(navBox(0.45, 2, 0.45));
}

Node benchPiece() {
    // Low enough to step over, as the mesh always took it (its top sat at the climb
    // limit): the benches ring the lamp, and a taller box cut the square's middle, with
    // its spawn point, off the mesh.
    return Node("Bench").add(meshRenderer("bench", "props")).add(navBox(1.6, 0.3, 0.5));
}

// ---- streets -------------------------------------------------------------------------

// What every city stands on: the asphalt, the land beyond and the edge wall.
Node streets() {
    Node s("Streets");
    // One asphalt sheet under the whole city; the blocks' sidewalks stand on it.
    s.child(Node("Ground")
                .scale(2 * kHalfCity, 1, 2 * kHalfCity)
                .add(meshRenderer("road", "asphalt", nullptr, false))
                .add(component("NavGeometry", {{"shape", "Ground"}, {"size", vec3(1, 0, 1)}})));
    s.child(Node("Outskirts")
                .position(0, -0.05, 0)
                .scale(600, 1, 600)
                .add(meshRenderer("plane", "ground", nullptr, false)));
    // The city's edge: the mesh ends there anyway, the wall shows where.
    const double e = kHalfCity + 0.2;
    const struct {
        double x, z, yaw;
    } edges[] = {{0, -e, 0}, {0, e, 0}, {-e, 0, 90}, {e, 0, 90}};
    int n = 0;
    for (const auto& w : edges)
        s.child(Node("EdgeWall" + std::to_string(n++))
                    .position(w.x, 0, w.z)
                    .rotation(0, w.yaw, 0)
                    .scale(2 * e, 1, 1)
                    .add(meshRenderer("low_wall", "props")));
    return s;
}

// Zebra crossings on every open approach of the start crossing and its four neighbours.
Node crossings(const CityPlan& plan) {
    Node all("Crossings");
    Placer placer;
    const int around[][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : around) {
        const int i = plan.startX + d[0], k = plan.startZ + d[1];
        const double x = streetAt(i), z = streetAt(k), off = kStreet / 2 + 1.5;
        const struct {
            double dx, dz, yaw;
            Segment street;
        } sides[] = {{0, -off, 0, {i, k - 1, true}}, {0, off, 0, {i, k, true}}, {-off, 0, 90, {k, i - 1, false}}, {off, 0, 90, {k, i, false}}};
        for (const auto& c : sides)
            if (!plan.isClosed(c.street)) placer.add("Crossing", {x + c.dx, 0.004, z + c.dz, c.yaw});
    }
    placer.addTo(all);
    return all;
}

Node crossingPiece() {
    return Node("Crossing").scale(kStreet, 1, 3).add(meshRenderer("crossing", "asphalt", nullptr, false));
}

Node fencePiece() {
    Node o("Fence");
    const int pieces = 7;
    const double length = kBarrierLength / pieces;
    for (int p = 0; p < pieces; ++p)
        o.child(Node("Piece" + std::to_string(p))
                    .position(-kBarrierLength / 2 + length * (p + 0.5), 0, 0)
                    .scale(length, 1, 1)
                    .add(meshRenderer("fence", "props")));
    return o;
}

Node wallPiece() { return Node("Wall").child(Node("Bricks").scale(kBarrierLength, 1.6, 1).add(meshRenderer("low_wall", "props"))); }

Node barriers(const CityPlan& plan, SceneStats& stats) {
    Node all("Barriers");
    int n = 0, links = 0;
    for (const Barrier& b : plan.barriers) {
        const double x = b.at.x(), z = b.at.z();
        const double yaw = b.at.alongZ ? 0 : 90;  // the barrier line runs across its street
        Node o(std::string(b.fence ? "Fence" : "Wall") + std::to_string(n++));
        o.position(x, 0, z).rotation(0, yaw, 0);
        // Taller than it looks: a climb of 0.6 m would let the mesh step over a low wall.
        o.add(navBox(kBarrierLength, 1.2, 0.4));
        o.child(piece(b.fence ? "Fence" : "Wall"));
        int lane = 0;
        for (double along : kLinkLanes) {
            auto [ex, ez] = yawed(along, kLinkReach, yaw);
            o.child(Node("Link" + std::to_string(lane++))
                        .position(along, 0, -kLinkReach)
                        .add(component("NavLink", {{"end", vec3(x + ex, 0, z + ez)},
                                                   {"radius", num(kLinkRadius)},
                                                   {"bidirectional", true}})));
            ++links;
        }
        all.child(o);
    }
    stats.barriers = n;
    stats.links = links;
    return all;
}

Node carPiece() { return Node("Car").add(meshRenderer("car", "props")).add(navBox(1.9, 1.5, 4.3)); }
Node binPiece() { return Node("Bin").add(meshRenderer("bin", "props")).add(navBox(0.6, 1, 0.6)); }
Node lampPiece() { return Node("Lamp").add(meshRenderer("lamp", "props")).add(navBox(0.3, 4, 0.3)); }

Node props(Rng& rng, const CityPlan& plan, SceneStats& stats) {
    Node all("Props");
    Placer placer;
    int cars = 0, bins = 0, lamps = 0;
    const double sx = plan.startXPos(), sz = plan.startZPos();
    auto keepClear = [&](double x, double z) {
        // Not on a barrier, a spawn point or a built-over street, and not in the leader's first steps.
        return plan.nearBarrierOrSpawn(x, z, 8) || plan.nearClosed(x, z, 10) || std::hypot(x - sx, z - sz) < 16;
    };
    // Parked cars, kerbside, on about one street segment in seven.
    for (int axis = 0; axis < 2; ++axis)
        for (int i = 0; i <= kBlocks; ++i)
            for (int j = 0; j < kBlocks; ++j) {
                const bool alongZ = axis == 0;  // the street runs along Z
                double x = alongZ ? streetAt(i) : blockAt(j), z = alongZ ? blockAt(j) : streetAt(i);
                if (rng.below(7) != 0 || keepClear(x, z)) continue;
                const double side = rng.below(2) ? 1 : -1, along = rng.uniform(-4.5, 4.5);
                const double lateral = side * (kStreet / 2 - 1.25);
                double cx = x + (alongZ ? lateral : along), cz = z + (alongZ ? along : lateral);
                double yaw = alongZ ? (side > 0 ? 0 : 180) : (side > 0 ? -90 : 90);
                placer.add("Car", {cx, 0, cz, yaw});
                ++cars;
            }
    // Bins on the sidewalks, away from the block's middle where barriers meet it.
    for (int col = 0; col < kBlocks; ++col)
        for (int row = 0; row < kBlocks; ++row) {
            if ((col == plan.parkCol && row == plan.parkRow) || rng.below(10) >= 3) continue;
            const int side = rng.below(4);
            const double along = (rng.below(2) ? 1 : -1) * rng.uniform(3.5, 6.5), out = kBlock / 2 - 0.9;
            double dx = side < 2 ? (side == 0 ? out : -out) : along, dz = side < 2 ? along : (side == 2 ? out : -out);
            double x = blockAt(col) + dx, z = blockAt(row) + dz;
            if (keepClear(x, z)) continue;
            placer.add("Bin", {x, kSidewalkTop, z});
            ++bins;
        }
    // Street lamps along the avenue through the start, arms over the road.
    for (int row = 0; row < kBlocks; ++row)
        for (double side : {-1.0, 1.0}) {
            if (plan.isClosed({plan.startX, row, true})) continue;
            double x = sx + side * (kStreet / 2 + 0.6), z = blockAt(row);
            placer.add("Lamp", {x, kSidewalkTop, z, side > 0 ? -90.0 : 90.0});
            ++lamps;
        }
    stats.props = cars + bins + lamps;
    placer.addTo(all);
    return all;
}

Node walkPoints(SceneStats& stats) {
    Node all("WalkPoints");
    int n = 0;
    for (int i = 1; i < kBlocks; i += 2)
        for (int k = 1; k < kBlocks; k += 2)
            all.child(Node("WalkPoint" + std::to_string(n++)).tag("enemyWalkPoint").position(streetAt(i), 0, streetAt(k)));
    stats.walkPoints = n;
    return all;
}

// A few civilians on the streets around the start crossing, so the first bite is seconds away.
Node startCivilians(const CityPlan& plan) {
    Node all("StartCivilians");
    const double x0 = plan.startXPos(), z0 = plan.startZPos();
    // Past the 7 m at which a civilian takes fright, so they stand waiting to be caught.
    const double spots[][2] = {{1.5, 11}, {-2, -12}, {12, 1.5}, {-12, -1.5}, {-2, 14}, {14, -2}};
    int n = 0;
    for (const auto& s : spots) {
        Node c("StartCivilian" + std::to_string(n));
        c.json = Json::object({{"template", "civilian" + std::to_string(n % 4)}, {"name", "StartCivilian" + std::to_string(n)}});
        all.child(c.position(x0 + s[0], 0, z0 + s[1]));
        ++n;
    }
    return all;
}

Node spawnPoints(const CityPlan& plan, SceneStats& stats) {
    Node all("PeoplePoints");
    int n = 0;
    for (const Spot& s : plan.spawns) {
        const bool square = &s == &plan.spawns.back();
        all.child(Node("PeoplePoint" + std::to_string(n++)).tag("createPeoplePoint").position(s.x, square ? kSidewalkTop : 0, s.z));
    }
    stats.spawnPoints = n;
    return all;
}

// ---- outskirts -----------------------------------------------------------------------

// Two rings of blocks and streets past the edge wall, so the city goes on to the edge of
// the view instead of stopping at a brown plain. The same models and textures as the city
// (instanced: no draw call of their own), drawn from their own random stream so the city
// inside is the same city, and made last so nothing inside changes its creation order.
constexpr int kOutskirtRings = 2;
Node outskirts(SceneStats& stats) {
    Rng rng(0x0D75C1);
    Node all("EdgeBlocks");
    Placer unused;  // written out: scenery of the level scene, the same for every city
    const double half = kHalfCity + kOutskirtRings * kPitch;
    all.child(Node("Streets")
                  .position(0, -0.01, 0)
                  .scale(2 * half, 1, 2 * half)
                  .add(meshRenderer("road", "asphalt", nullptr, false)));
    for (int row = -kOutskirtRings; row < kBlocks + kOutskirtRings; ++row)
        for (int col = -kOutskirtRings; col < kBlocks + kOutskirtRings; ++col)
            if (col < 0 || row < 0 || col >= kBlocks || row >= kBlocks) block(all, unused, col, row, rng, stats, false);
    return all;
}

// ---- the leader, camera, light, manager --------------------------------------------

Node playerTarget() {
    Node holder("Holder");
    const double pi = 3.14159265358979323846;
    int n = 0;
    // Three rings filling the disc round the leader, each turned half a step from the one
    // inside, so the horde stands as one crowd rather than as clumps on a hollow ring.
    const struct {
        int points;
        double radius;
    } rings[] = {{6, 0.8}, {10, 1.5}, {14, 2.2}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < rings[r].points; ++k) {
            double a = 2 * pi * (k + 0.5 * r) / rings[r].points;
            holder.child(Node("P" + std::to_string(n++))
                             .position(rings[r].radius * std::sin(a), 0, rings[r].radius * std::cos(a)));
        }
    return Node("playerTarget")
        .tag("Player")
        .position(streetAt(kBlocks / 2), 0, streetAt(kBlocks / 2))
        .add(component("player", {{"zombieCount", 4},
                                  {"zombieColor", "skin_player"},
                                  {"targetPoints", "./Holder"},
                                  {"jiantou", "./jiantou"},
                                  {"moveStick", "/Canvas/Joystick"}}))
        .add(component("StayOnNavMesh"))
        // Marks the player's own horde: a bright ring under the leader and its count above it.
        .add(meshRenderer("marker_ring", "props", "#2CF0FFFF", false))
        .add(component("TextLabel3D", {{"fontSize", 60},
                                       {"color", "#FFE94DFF"},
                                       {"offset", vec3(0, 2.5, 0)},
                                       {"outlineColor", "#101418F0"},
                                       {"outlineWidth", 3},
                                       {"bold", true},
                                       {"keepClear", true}}))  // placed first: rivals' labels make way
        .add(component("hordeCount"))
        .child(Node("jiantou").position(0, 0.35, 0).scale(1.4, 1.4, 1.4).add(meshRenderer("marker_arrow", "props", "#7CFF6BFF", false)))
        .child(holder);
}

Node camera() {
    // Close over the leader's shoulder, 20 m up and 11 m back (about 60 degrees down):
    // a zombie stands tall enough to tell apart, and the view pulls back as the horde
    // grows. Buildings in the way of the leader turn see-through, and faintly: seen
    // through, a block shows three faces (two walls and its roof), and at 0.28 each they
    // washed a fight behind it grey.
    const double pitch = std::atan2(20.0, 11.0) * 180 / 3.14159265358979323846;
    return Node("Main Camera")
        .tag("MainCamera")
        .position(streetAt(kBlocks / 2), 20, streetAt(kBlocks / 2) - 11)
        .rotation(pitch, 0, 0)
        // Upright, the view stays at least 44 degrees across: the streets beside the horde
        // and a rival coming from the side are seen before they arrive.
        .add(component("Camera", {{"fov", 50}, {"minHorizontalFov", 44}, {"near", num(0.3)}, {"far", 400}, {"clearColor", "#9DB7C8FF"}}))
        .add(component("smoothFollow", {{"target", "/playerTarget"}, {"smoothTime", num(0.3)}}))
        .add(component("hordeZoom", {{"target", "/playerTarget"}, {"perZombie", num(0.2)}, {"maxExtra", 18}}))
        .add(component("OccluderFade", {{"target", "/playerTarget"}, {"tag", "Occluder"}, {"alpha", num(0.12)}}));
}

Node music() {
    return Node("Music").add(component("AudioSource", {{"clip", "music_level"},
                                                       {"volume", num(0.5)},
                                                       {"playOnStart", true},
                                                       {"music", true}}));
}

Node light() {
    return Node("Directional Light")
        .rotation(52, -35, 0)
        .add(component("DirectionalLight", {{"color", "#FFF3DEFF"}, {"intensity", num(1.1)}}));
}

Node navSettings() {
    return Node("NavMesh").add(component("NavMeshSettings", {{"cellSize", num(0.3)},
                                                             {"cellHeight", num(0.2)},
                                                             {"agentRadius", num(0.4)},
                                                             {"agentHeight", 2},
                                                             {"agentMaxClimb", num(0.6)},
                                                             {"avoidance", "Low"}}));
}

Node rivalArrowsNode() {
    // Below the caption and the first rows of the rival list; clear of the skill buttons, wherever the layout puts them.
    return Node("RivalArrows").add(component("rivalArrows", {{"margin", 44}, {"topMargin", 110}, {"bottomMargin", 44}, {"size", 34}, {"fontSize", 26}, {"avoid", Json::array({"/Canvas/BtnRecover", "/Canvas/BtnAddZombie"})}}));
}

Node gameManager() {
    // The band of each rival skin (tools/assetgen), the colour its arrow wears.
    const Json bands = Json::array({"#EE55FFFF", "#BB2233FF", "#665599FF", "#FFFF99FF", "#994466FF", "#CC99DDFF",
                                    "#DD9966FF", "#6633FFFF", "#EE0000FF"});
    Json colors = Json::array(), levels = Json::array({4, 4, 3, 4, 5, 5, 6, 7, 9, 11, 16, 17, 19});
    for (size_t i = 0; i < bands.size(); ++i) colors.push_back("skin_rival" + std::to_string(i));
    return Node("GameManage")
        .tag("gameManage")
        .add(component("gameManage", {{"zombieColor", colors},
                                      {"hordeColor", bands},
                                      {"zombieCountLevel", levels},
                                      {"zombieCountGrowth", 6},
                                      {"enemyCountEvery", 2},
                                      {"enemyCountMax", 9},
                                      {"levelText", "/Canvas/LevelText"},
                                      {"zombieObj", Json::array({"zombie0", "zombie1", "zombie2", "zombie3", "zombie4"})},
                                      {"playerScript", "/playerTarget"},
                                      {"gameWinUI", "/Canvas/Win"},
                                      {"gameLoseUI", "/Canvas/Lose"},
                                      {"showText", "/Canvas/ShowText"},
                                      {"coinText", "/Canvas/CoinText"},
                                      {"rewardText", "/Canvas/Win/RewardText"},
                                      {"nameInUI", "/Canvas/RivalList/NameRow"},
                                      {"btnRecoverCD", 20},
                                      {"btnAddZombieCD", 30},
                                      {"controlTis", "/Canvas/ControlTip"},
                                      {"playTis", "/Canvas/PlayTip"},
                                      {"statsText", "/Canvas/Win/StatsText"},
                                      {"hintText", "/Canvas/Lose/HintText"},
                                      {"city", "/City"},
                                      {"loadingUI", "/Canvas/Loading"}}))
        .add(component("create", {{"createCD", num(1.0)},
                                  {"maxAlive", 45},
                                  {"people", Json::array({"civilian0", "civilian1", "civilian2", "civilian3"})}}))
        .add(component("AudioSource"))
        .add(component("soundResources"));  // the one player of every sound cue
}

// ---- HUD -----------------------------------------------------------------------------

Json rect(Json anchorMin, Json anchorMax, Json pivot, Json position, Json size) {
    return component("UiRect", {{"anchorMin", anchorMin}, {"anchorMax", anchorMax}, {"pivot", pivot},
                                {"anchoredPosition", position}, {"sizeDelta", size}});
}
Json centred(double x, double y, double w, double h) {
    return rect(vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(x, y), vec2(w, h));
}
Json stretched() { return rect(vec2(0, 0), vec2(1, 1), vec2(0.5, 0.5), vec2(0, 0), vec2(0, 0)); }
// Stretched, and past the safe area to the screen's edges: a shade under the notch too.
Json bleeding() {
    Json r = stretched();
    r["bleed"] = true;
    return r;
}
// Where the object goes on an upright screen instead.
Json portraitRect(Json anchorMin, Json anchorMax, Json pivot, Json position, Json size) {
    Json r = rect(std::move(anchorMin), std::move(anchorMax), std::move(pivot), std::move(position), std::move(size));
    r["type"] = "PortraitRect";
    return r;
}
Json text(const std::string& t, int size, const char* align, const char* color = "#FFFFFFFF", bool wrap = false) {
    Json c = component("Text", {{"text", t}, {"fontSize", size}, {"color", color}, {"alignment", align}});
    if (wrap) c["wrap"] = true;
    return c;
}
// The frames' slicing: 32 texels in from each side, shown at 0.375 canvas units a texel.
constexpr double kFrameBorder = 32, kFrameScale = 0.375;
Json image(const char* sprite, const char* color, bool blocks) {
    Json c = component("Image", {{"sprite", sprite}, {"color", color}, {"blocksPointer", blocks}});
    if (std::string(sprite) == "ui_panel") {  // the one framed sprite among the HUD's images
        c["border"] = kFrameBorder;
        c["borderScale"] = num(kFrameScale);
    }
    return c;
}

// A button that calls the level manager's handler; `extra` adds fields of its own.
Node button(const std::string& name, const std::string& label, double y, const std::string& handler,
            std::initializer_list<std::pair<const char*, Json>> extra = {}) {
    Json b = component("Button", {{"target", "/GameManage"},
                                  {"handler", "gameManage." + handler},
                                  {"interactable", true},
                                  {"normalSprite", "ui_button"},
                                  {"pressedSprite", "ui_button_pressed"},
                                  {"border", kFrameBorder},
                                  {"borderScale", num(kFrameScale)},
                                  {"clickSound", "button"}});
    for (const auto& [k, v] : extra) b[k] = v;
    return Node(name).add(centred(0, y, 300, 64)).add(b).child(Node("Label").add(stretched()).add(text(label, 30, "Center")));
}

// A round skill button at the bottom right: its key in the corner, a clock-hand
// lock over it while the skill cools down (btnLock drives the fill).
Node skillButton(const std::string& name, const std::string& label, const std::string& key, double x,
                 const std::string& handler, Json keys) {
    const Json bottomRight = vec2(1, 0);
    return Node(name)
        .add(rect(bottomRight, bottomRight, vec2(0.5, 0.5), vec2(x, 110), vec2(120, 120)))
        .add(component("Button", {{"target", "/GameManage"},
                                  {"handler", "gameManage." + handler},
                                  {"argument", "."},
                                  {"focusable", false},
                                  {"normalSprite", "ui_button"},
                                  {"pressedSprite", "ui_button_pressed"},
                                  {"border", kFrameBorder},
                                  {"borderScale", num(kFrameScale)},
                                  {"clickSound", "button"}}))
        .add(component("ButtonKey", {{"keys", keys}}))
        .add(component("btnLock", {{"lockShow", "./Lock"}}))
        .child(Node("Label").add(stretched()).add(text(label, 26, "Center")))
        .child(Node("Key").add(rect(vec2(0, 1), vec2(0, 1), vec2(0, 1), vec2(8, -4), vec2(40, 30))).add(text(key, 22, "Left", "#FFE066FF")))
        .child(Node("Lock").add(stretched()).add(component("Image", {{"color", "#101018C8"}, {"fillMethod", "Radial"}, {"fillAmount", 0}})));
}

// A full-screen end screen: dims the level, takes every press, panel in the middle.
Node endScreen(const std::string& name, const std::string& title, const char* titleColor, double panelHeight) {
    return Node(name)
        .active(false)
        .add(bleeding())
        .add(image("white", "#000000A0", true))
        .child(Node("Panel").add(centred(0, 0, 620, panelHeight)).add(image("ui_panel", "#FFFFFFFF", true)))
        .child(Node("Title").add(centred(0, panelHeight / 2 - 70, 560, 70)).add(text(title, 56, "Center", titleColor)));
}

// A copy of a UI template (a screen that every scene shares).
Node templateCopy(const std::string& path, bool active) {
    Node n(path);
    n.json = Json::object({{"template", path}});
    if (!active) n.json["active"] = false;
    return n;
}

// Opens the settings screen over the pause panel; it calls nothing of the level's.
Node settingsButton() {
    Node n = button("BtnSettings", "Settings", -204, "btnPause");
    for (Json& c : n.json["components"])
        if (c["type"] == "Button") {
            c.erase("target");
            c.erase("handler");
            c["activate"] = Json::array({"/Canvas/Settings"});
        }
    return n;
}

Node hud() {
    const Json topLeft = vec2(0, 1), topRight = vec2(1, 1);
    Node win = endScreen("Win", "You win!", "#FFE066FF", 560);
    win.add(component("effectSound", {{"str", "win"}, {"flat", true}}));
    win.child(Node("RewardText").add(centred(0, 140, 560, 50)).add(text("+0", 34, "Center", "#FFD24DFF")));
    // Time and best, then what the horde did: two lines between the reward and the buttons.
    win.child(Node("StatsText").add(centred(0, 62, 580, 80)).add(text("", 26, "Center", "#F4EEFFFF")));
    // Buttons 88 apart: a phone's 44 CSS px touch areas fit between them.
    win.child(button("BtnNext", "Next level", -40, "btnNext"))
        .child(button("BtnRestart", "Play again", -128, "btnRestart"))
        .child(button("BtnMain", "Main menu", -216, "btnMain"));
    Node lose = endScreen("Lose", "Your horde is gone", "#FF6B6BFF", 440);
    lose.add(component("effectSound", {{"str", "lose"}, {"flat", true}}));
    lose.child(Node("HintText").add(centred(0, 70, 560, 84)).add(text("", 26, "Center", "#FFE9A8FF", true)));
    lose.child(button("BtnRestart", "Play again", -40, "btnRestart")).child(button("BtnMain", "Main menu", -128, "btnMain"));
    Node pause = endScreen("Pause", "Paused", "#FFFFFFFF", 500);
    // While paused the HUD's pause button is away: Escape and Start then resume.
    Node resume = button("BtnResume", "Resume", 60, "btnResume",
                         {{"activate", Json::array({"/Canvas/BtnPause"})}, {"deactivate", Json::array({"/Canvas/Pause"})}});
    resume.add(component("ButtonKey", {{"keys", Json::array({"Escape", "PadStart", "PadB"})}}));
    pause.child(resume)
        .child(button("BtnRestart", "Restart", -28, "btnRestart"))
        .child(button("BtnMain", "Main menu", -116, "btnMain"))
        .child(settingsButton());

    return Node("Canvas")
        .add(component("Canvas", {{"referenceResolution", vec2(1280, 720)},
                                  {"matchWidthOrHeight", num(0.5)},
                                  {"screenMatch", "Expand"},
                                  {"portraitReferenceResolution", vec2(720, 1280)},
                                  {"sortOrder", 0}}))
        .child(Node("LevelText")
                   .add(rect(topLeft, topLeft, topLeft, vec2(24, -18), vec2(560, 48)))
                   .add(portraitRect(topLeft, topLeft, topLeft, vec2(24, -18), vec2(380, 48)))
                   .add(text("Level  1", 32, "Left")))
        .child(Node("CoinText")
                   .add(rect(topRight, topRight, topRight, vec2(-24, -18), vec2(200, 52)))
                   .add(image("ui_panel", "#F2B632FF", false))
                   .add(text("0", 32, "Center", "#FFE066FF"))
                   .child(Node("CoinIcon")
                              .add(rect(vec2(0, 0.5), vec2(0, 0.5), vec2(0, 0.5), vec2(10, 0), vec2(36, 36)))
                              .add(image("ui_coin", "#FFFFFFFF", false))))
        .child(Node("RivalList")
                   .add(rect(topLeft, topLeft, topLeft, vec2(24, -78), vec2(320, 420)))
                   .add(component("VerticalLayout", {{"spacing", 4}, {"padding", 0}}))
                   .child(Node("NameRow")
                              .active(false)
                              .add(rect(topLeft, topLeft, topLeft, vec2(0, 0), vec2(320, 34)))
                              .add(image("white", "#141A22A0", false))  // readable over any street
                              .add(text("Rival", 26, "Left"))
                              // a strip of the horde's colour: the row, the arrow and the horde match
                              .child(Node("Swatch")
                                         .add(rect(vec2(0, 0), vec2(0, 1), vec2(1, 0.5), vec2(-4, 0), vec2(10, 0)))
                                         .add(image("white", "#FFFFFFFF", false)))
                              // the rival's horde size, kept by its leader's hordeCount
                              .child(Node("Count")
                                         .add(rect(topRight, topRight, topRight, vec2(0, 0), vec2(70, 34)))
                                         .add(text("", 28, "Right", "#FFFFFFFF")))))
        .child(Node("ShowText")
                   .active(false)
                   .add(centred(0, 140, 900, 80))
                   .add(portraitRect(vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0.5, 0.5), vec2(0, 240), vec2(680, 80)))
                   .add(text("", 40, "Center", "#FFE066FF")))
        .child(Node("ControlTip")
                   .active(false)
                   .add(rect(vec2(0.5, 0), vec2(0.5, 0), vec2(0.5, 0), vec2(0, 220), vec2(820, 72)))
                   .add(portraitRect(vec2(0.5, 0), vec2(0.5, 0), vec2(0.5, 0), vec2(0, 300), vec2(680, 100)))
                   .add(image("ui_panel", "#202830D0", false))
                   .add(text("Drag anywhere in the lower screen, or use WASD, to lead your horde", 26, "Center", "#FFFFFFFF", true))
                   .add(component("existTime", {{"eTime", 8}})))  // the hint leaves once read
        .child(Node("PlayTip")
                   .active(false)
                   .add(rect(vec2(0.5, 1), vec2(0.5, 1), vec2(0.5, 1), vec2(0, -124), vec2(820, 72)))
                   .add(portraitRect(vec2(0.5, 1), vec2(0.5, 1), vec2(0.5, 1), vec2(0, -260), vec2(680, 100)))
                   .add(image("ui_panel", "#202830D0", false))
                   .add(text("Bite civilians to grow. Destroy every rival horde to win.", 26, "Center", "#FFFFFFFF", true))
                   .add(component("existTime", {{"eTime", 10}})))
        // Beneath every panel that follows: dims the level whenever the game stands still.
        .child(Node("PausedShade").add(bleeding()).add(component("PausedShade", {{"panel", "/Canvas/Pause"}})))
        .child(Node("BtnPause")
                   .add(rect(topRight, topRight, topRight, vec2(-236, -18), vec2(64, 52)))
                   .add(component("Button", {{"target", "/GameManage"},
                                             {"handler", "gameManage.btnPause"},
                                             {"activate", Json::array({"/Canvas/Pause"})},
                                             {"deactivate", Json::array({"/Canvas/BtnPause"})},
                                             {"focusable", false},
                                             {"normalSprite", "ui_button"},
                                             {"pressedSprite", "ui_button_pressed"},
                                  {"border", kFrameBorder},
                                  {"borderScale", num(kFrameScale)},
                                             {"clickSound", "button"}}))
                   // Escape (Android's back), the pad's Start, and the player's return from elsewhere.
                   .add(component("ButtonKey", {{"keys", Json::array({"Escape", "PadStart", "FocusLost"})}}))
                   .child(Node("Label").add(stretched()).add(text("II", 30, "Center"))))
        .child(skillButton("BtnRecover", "Heal", "1", -290, "btnRecover", Json::array({"1", "PadX"})))
        .child(skillButton("BtnAddZombie", "+1", "2", -150, "btnAddZombie", Json::array({"2", "PadY"})))
        .child(rivalArrowsNode())
        .child(win)
        .child(lose)
        .child(pause)
        .child(templateCopy("UI/Settings", false))
        .child(templateCopy("UI/MuteIcon", true))
        .child(Node("Joystick").add(component("VirtualJoystick", {{"target", "/playerTarget"},
                                                                  {"moveSpeed", 3},
                                                                  {"baseTexture", "joystick_base"},
                                                                  {"knobTexture", "joystick_knob"}})))
        // Over everything: the next level is built behind it.
        .child(templateCopy("UI/Loading", false));
}

}  // namespace

Output gameScene(SceneStats& stats) {
    // Which city the level stands in is the level's to choose: cityLoad builds it under
    // "City" when the scene loads, before the navigation mesh is made.
    Node city("City");
    city.add(component("cityLoad", {{"folder", "Cities/"}, {"leader", "/playerTarget"}, {"view", "/Main Camera"}}));
    city.child(streets());

    std::vector<Node> roots = {camera(),      music(),          light(),          navSettings(),      gameManager(), playerTarget(),
                               hud(),         city,            walkPoints(stats)};
    Json objects = Json::array();
    for (const Node& n : roots) {
        stats.objects += n.objectCount();
        objects.push_back(n.done());
    }
    const Node edge = outskirts(stats);
    stats.objects += edge.objectCount();
    objects.push_back(edge.done());
    Json scene = Json::object();
    scene["name"] = "game";
    scene["_note"] = "Generated by tools/citygen (shamble_citygen); edit the generator, not this file.";
    scene["objects"] = objects;
    return {"assets/scenes/game.json", scene};
}

std::vector<Output> cities(std::vector<CityStats>& stats) {
    std::vector<Output> out;
    CityPlan previous;
    bool first = true;
    for (std::string_view name : kCityNames) {
        const std::string slug = citySlug(name);
        bool seen = false;
        for (const Output& o : out) seen = seen || o.path == "assets/resources/Cities/" + slug + ".json";
        if (seen) continue;  // Shanghai is in the list twice
        const CityPlan plan = planCity(name, first ? nullptr : &previous);
        first = false;
        previous = plan;
        Rng rng(citySeed(name) ^ 0xB10C5ull);  // the buildings' own stream, apart from the plan's
        CityStats s;
        s.name = std::string(name);
        Node blocks("Blocks");
        Placer placer;
        for (int row = 0; row < kBlocks; ++row)
            for (int col = 0; col < kBlocks; ++col)
                if (col != plan.parkCol || row != plan.parkRow) block(blocks, placer, col, row, rng, s.scene);
        closures(placer, plan, rng, s.scene);
        placer.addTo(blocks);
        s.closed = static_cast<int>(plan.closed.size());
        Node root(slug);
        root.child(Node("Start").position(plan.startXPos(), 0, plan.startZPos()))
            .child(blocks)
            .child(park(plan))
            .child(crossings(plan))
            .child(barriers(plan, s.scene))
            .child(props(rng, plan, s.scene))
            .child(spawnPoints(plan, s.scene))
            .child(startCivilians(plan));
        s.scene.objects = root.objectCount();
        Json t = root.done();
        t["_note"] = "The streets of " + std::string(name) + ", generated by tools/citygen; edit the generator, not this file.";
        out.push_back({"assets/resources/Cities/" + slug + ".json", t});
        stats.push_back(s);
    }
    // The pieces the cities are made of.
    for (const Node& p : {sidewalkPiece(), treePiece(), benchPiece(), crossingPiece(), fencePiece(), wallPiece(), carPiece(),
                          binPiece(), lampPiece()})
        out.push_back({"assets/resources/" + kPieces + p.json["name"].get<std::string>() + ".json", p.done()});
    for (const BuildingModel* m : kModels)
        out.push_back({"assets/resources/" + kPieces + m->name + ".json", buildingPiece(*m).done()});
    return out;
}

}  // namespace citygen
