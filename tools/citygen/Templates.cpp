// The templates the level spawns: zombies of the five types, the bullet, rival
// leaders and their names, civilians, flee points and effects.
#include <cmath>
#include <numbers>
#include <string>

#include "CityGen.h"

namespace citygen {

namespace {

Json body(const std::string& model, const std::string& texture) {
    return Node("Body").add(component("MeshRenderer", {{"model", model}, {"texture", texture}})).done();
}

Json zombie(int n, int hp, int atkCount, Json atkFields) {
    Json a = component("atk");
    for (auto it = atkFields.begin(); it != atkFields.end(); ++it) a[it.key()] = it.value();
    const std::string name = "zombie" + std::to_string(n);
    Node z(name);
    z.tag("zombie")
        .add(component("zombie", {{"zombieNum", n},
                                  {"cpz", "."},
                                  {"ani", "."},
                                  {"body", "./Body"},
                                  {"HP", hp},
                                  {"atkCount", atkCount},
                                  {"isPlayer", false},
                                  {"level", 1}}))
        .add(component("Animator", {{"graph", "zombie"}}))
        .add(component("NavMeshAgent", {{"speed", num(4.5)}, {"acceleration", 12}, {"radius", num(0.35)},
                                        {"stoppingDistance", num(0.2)}}))
        .add(component("ControllerHalvex", {{"agent", "."}}))
        .add(component("AgentLinkMover", {{"method", "Parabola"}}))
        .add(a)
        // The player's own bars green and the rivals' red: in a brawl the side that is
        // losing must read as the enemy. (blood_red is the player's fill, blood_green a rival's.)
        .add(component("HPshow", {{"blood_red", "blood_green"}, {"blood_green", "blood_red"}, {"blood_black", "blood_black"}}))
        .add(component("Collider", {{"shape", "Capsule"}, {"center", vec3(0, 0.9, 0)}, {"radius", num(0.45)},
                                    {"height", num(1.8)}, {"isTrigger", true}}));
    Json j = z.done();
    j["children"].push_back(body(name, "skin_player"));
    return j;
}

// A short-lived effect: one effect shape, small, removed after `seconds`.
Json effect(const std::string& name, const std::string& model, double seconds, double scale, const char* color,
            double lift) {
    Json mesh = component("MeshRenderer", {{"model", model}, {"texture", "props"}});
    if (color) mesh["color"] = color;
    mesh["castShadow"] = false;
    Node fx(name.substr(name.rfind('/') + 1));  // a '/' in an object name would break paths to it
    if (seconds > 0) fx.add(component("existTime", {{"eTime", num(seconds)}}));
    return fx.child(Node("Shape").position(0, lift, 0).scale(scale, scale, scale).add(mesh)).done();
}

// A piece of an effect: a small model flung by fxMotion. Every piece of a kind shares
// one model and texture, so a thousand bursts cost the draw calls of one.
Node piece(const std::string& name, const std::string& model, double lift, double scale, const char* color, Json motion) {
    Json mesh = component("MeshRenderer", {{"model", model}, {"texture", "props"}, {"castShadow", false}});
    if (color) mesh["color"] = color;
    Json m = component("fxMotion", {});
    for (auto it = motion.begin(); it != motion.end(); ++it) m[it.key()] = it.value();
    return Node(name).position(0, lift, 0).scale(scale, scale, scale).add(mesh).add(m);
}

// "+N" rising over a bite or a recruit.
Node popText(const std::string& text, const char* color) {
    return Node("Pop")
        .position(0, 2.2, 0)
        .add(component("TextLabel3D", {{"text", text},
                                       {"fontSize", 34},
                                       {"color", color},
                                       {"outlineColor", "#101418E0"},
                                       {"outlineWidth", 2},
                                       {"bold", true},
                                       {"giveWay", true}}))  // never over a horde's count
        .add(component("fxMotion", {{"velocity", vec3(0, 2.4, 0)}, {"life", num(0.8)}}));
}

// The bite: a burst of shards and a "+1".
Json biteEffect() {
    Node fx("people_hit");
    fx.add(component("existTime", {{"eTime", num(0.8)}})).add(component("effectSound", {{"str", "bite"}}));
    // One object drawn as six shards: each flies on its own, none costs an object of its own.
    fx.child(piece("Shard", "fx_shard", 1.0, 1.6, nullptr,
                   {{"pieces", 6}, {"velocity", vec3(0, 3, 0)}, {"spread", num(2.6)}, {"gravity", 10}, {"spin", 400},
                    {"endScale", num(0.3)}, {"life", num(0.8)}}));
    fx.child(popText("+1", "#B8FF5CFF"));
    return fx.done();
}

// A kill coin: it jumps up spinning and flies to the coin counter.
Json coinEffect() {
    return Node("FX_getCoin")
        .add(component("existTime", {{"eTime", num(0.9)}}))
        .add(component("effectSound", {{"str", "coin"}}))
        .add(component("fxMotion", {{"toCounter", true}, {"life", num(0.9)}, {"spin", 720}, {"endScale", num(0.6)}}))
        .child(Node("Shape").position(0, 2.0, 0).scale(2.4, 2.4, 2.4).add(component(
            "MeshRenderer", {{"model", "fx_coin"}, {"texture", "props"}, {"castShadow", false}})))
        .done();
}

// A hit: a white flash on the struck unit and a few sparks.
Json hitEffect() {
    Node fx("Corpse_hit");
    fx.add(component("existTime", {{"eTime", num(0.6)}})).add(component("effectSound", {{"str", "hit"}}));
    fx.child(piece("Flash", "fx_flash", 1.1, 1.0, "#FFFFFFE0", {{"endScale", num(2.2)}, {"endAlpha", 0}, {"life", num(0.2)}}));
    fx.child(piece("Spark", "fx_spark", 1.1, 1.5, nullptr,
                   {{"pieces", 4}, {"velocity", vec3(0, 1.5, 0)}, {"spread", num(4)}, {"gravity", 6},
                    {"endScale", num(0.2)}, {"life", num(0.6)}}));
    return fx.done();
}

// A downed zombie taken into a horde: a widening green ring and a "+1".
Json recruitEffect() {
    Node fx("recruit");
    fx.add(component("existTime", {{"eTime", num(0.8)}}));
    fx.child(piece("Ring", "fx_ring", 0.04, 0.8, "#5CFF7AFF", {{"endScale", num(3.2)}, {"endAlpha", 0}, {"life", num(0.8)}}));
    fx.child(popText("+1", "#5CFF7AFF"));
    return fx.done();
}

Json enemyTarget() {
    Node leader("enemyTarget");
    leader.tag("Player").add(component(
        "enemy", {{"speed", num(4.0)}, {"turnCD", 6}, {"checkCD", 2}, {"checkDist", 400}, {"checkPlayerDist", 50},
                  {"graceTime", 30}, {"huntRatio", num(1.2)}, {"lastSeeks", true}, {"spareLast", true}, {"seekBelow", 3}}));
    // It walks straight at its target; the streets, not the buildings, are where it may stand.
    leader.add(component("StayOnNavMesh", {}));
    for (int k = 0; k < 10; ++k) {
        const double a = 2 * std::numbers::pi * k / 10;
        leader.child(Node("P" + std::to_string(k)).position(1.8 * std::sin(a), 0, 1.8 * std::cos(a)));
    }
    leader.child(Node("Marker")
                     .position(0, 0.35, 0)
                     .scale(1.4, 1.4, 1.4)
                     .add(component("MeshRenderer", {{"model", "marker_arrow"},
                                                     {"texture", "props"},
                                                     {"color", "#FF5A5AFF"},
                                                     {"castShadow", false}})));
    // The horde's size over the leader, in white so it never reads as the player's gold.
    leader.add(component("TextLabel3D", {{"fontSize", 54},
                                         {"color", "#FFFFFFFF"},
                                         {"offset", vec3(0, 3.0, 0)},  // clear of the name below it
                                         {"outlineColor", "#101418F0"},
                                         {"outlineWidth", 3},
                                         {"bold", true},
                                         {"keepClear", true}}));  // in a fight, counts stack instead of covering
    leader.add(component("hordeCount"));
    return leader.done();
}

Json nameLabel() {
    return Node("name")
        .add(component("name", {{"colorList", Json::array({"#FF6B6BFF", "#FFD93DFF", "#6BCB77FF", "#4D96FFFF", "#C77DFFFF"})}}))
        // In its horde's colour (the leader hands it over), rimmed so a dark one reads on asphalt.
        .child(Node("nameText").add(component("TextLabel3D", {{"fontSize", 22},
                                                               {"offset", vec3(0, 0.3, 0)},
                                                               {"outlineColor", "#101418E0"},
                                                               {"outlineWidth", 2},
                                                               {"keepClear", true}})))
        .done();
}

// Spawned at the shooter's feet: the shape and its trigger fly at chest height.
Json bullet() {
    return Node("bullet")
        .add(component("bullet", {{"speed", 18}}))
        .add(component("Collider", {{"shape", "Sphere"}, {"center", vec3(0, 1.1, 0)}, {"radius", num(0.25)}, {"isTrigger", true}}))
        .add(component("existTime", {{"eTime", 3}}))
        .add(component("effectSound", {{"str", "shot"}, {"volume", num(0.7)}}))
        .child(Node("Shape")
                   .position(0, 1.1, 0)
                   .scale(2.5, 2.5, 2.5)
                   .add(component("MeshRenderer", {{"model", "bullet"}, {"texture", "props"}, {"castShadow", false}})))
        .done();
}

}  // namespace

Json civilian(int n) {
    const std::string name = "civilian" + std::to_string(n);
    Json j = Node(name)
                 .tag("people")
                 .add(component("people", {{"afraidDist", 5}, {"runDist", 8}, {"turnCD", 8}, {"ani", "."}}))
                 .add(component("Animator", {{"graph", "civilian"}}))
                 .add(component("NavMeshAgent", {{"speed", num(3.8)}, {"radius", num(0.3)}}))
                 .add(component("ControllerHalvex", {{"agent", "."}}))
                 .add(component("AgentLinkMover", {{"method", "Parabola"}}))
                 .add(component("Collider", {{"shape", "Capsule"}, {"center", vec3(0, 0.85, 0)}, {"radius", num(0.35)},
                                             {"height", num(1.7)}}))
                 .done();
    j["children"].push_back(body(name, "civ" + std::to_string(n)));
    return j;
}

std::vector<Output> templates() {
    std::vector<Output> out;
    auto add = [&out](const std::string& path, Json j) { out.push_back({"assets/resources/" + path + ".json", std::move(j)}); };
    add("zombie0", zombie(0, 100, 20, Json{{"atkCD", num(1.0)}}));
    add("zombie1", zombie(1, 70, 12, Json{{"atkObj", "bullet"}, {"atkDistLong", 9}, {"atkCdlong", num(1.2)}}));
    add("zombie2", zombie(2, 140, 22, Json{{"atkObj", "FX/kuangbao"}, {"kuangbaoCD", 4}, {"atkCD", num(1.1)}}));
    add("zombie3", zombie(3, 110, 15, Json{{"atkObj", "FX/heal"}, {"atkCD", num(1.0)}}));
    add("zombie4", zombie(4, 120, 14, Json{{"atkObj", "FX/area"}, {"atkDistCircle", num(3.5)}, {"atkCD", num(1.5)}}));
    add("bullet", bullet());
    add("enemyTarget", enemyTarget());
    add("name", nameLabel());
    add("peoplePoint", Node("peoplePoint").add(component("existTime", {{"eTime", 8}})).done());
    for (int n = 0; n < 4; ++n) add("civilian" + std::to_string(n), civilian(n));
    add("FX/people_hit", biteEffect());
    add("FX/FX_getCoin", coinEffect());
    add("FX/Corpse_hit", hitEffect());
    add("FX/recruit", recruitEffect());
    add("FX/Birth_fx", effect("FX/Birth_fx", "fx_ring", 1.5, 1.2, nullptr, 0.02));
    add("FX/kuangbao", effect("FX/kuangbao", "fx_ring", 10, 1.0, "#FF3030FF", 0.05));
    add("FX/heal", effect("FX/heal", "fx_cross", 1.2, 1.5, "#60FF70FF", 2.2));
    add("FX/area", effect("FX/area", "fx_ring", 0.8, 3.5, nullptr, 0.03));
    add("zhishi", effect("zhishi", "marker_downed", 0, 1.5, nullptr, 2.2));
    return out;
}

}  // namespace citygen
