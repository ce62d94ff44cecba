#include <algorithm>
#include <cmath>
#include <numbers>

#include "CityGen.h"

namespace citygen {

Json num(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    if (r == 0) r = 0;  // no "-0" in the files
    // Whole values become integers, so 2.0 is written as 2. The bound keeps the cast in range; NaN
    // and infinity fail it and stay doubles.
    if (std::abs(r) < 1e9 && r == std::floor(r)) return static_cast<std::int64_t>(r);
    return r;
}

Json vec2(double x, double y) { return Json::array({num(x), num(y)}); }
Json vec3(double x, double y, double z) { return Json::array({num(x), num(y), num(z)}); }

Json component(const std::string& type, std::initializer_list<std::pair<const char*, Json>> fields) {
    Json c = Json::object();
    c["type"] = type;
    for (const auto& [key, value] : fields) c[key] = value;
    return c;
}

Node::Node(const std::string& name) { json["name"] = name; }
Node& Node::tag(const std::string& t) {
    json["tag"] = t;
    return *this;
}
Node& Node::active(bool on) {
    json["active"] = on;
    return *this;
}
Node& Node::position(double x, double y, double z) {
    json["position"] = vec3(x, y, z);
    return *this;
}
Node& Node::rotation(double x, double y, double z) {
    json["rotation"] = vec3(x, y, z);
    return *this;
}
Node& Node::scale(double x, double y, double z) {
    json["scale"] = vec3(x, y, z);
    return *this;
}
Node& Node::add(Json comp) {
    // The first access creates a null entry, which push_back turns into an array, so a node
    // without components never gets the key.
    json["components"].push_back(std::move(comp));
    return *this;
}
Node& Node::child(Node c) {
    json["children"].push_back(std::move(c.json));
    return *this;
}

namespace {
int countObjects(const Json& node) {
    // The node counts itself: a parent with two leaves gives 3.
    int n = 1;
    if (auto kids = node.find("children"); kids != node.end())
        for (const Json& k : *kids) n += countObjects(k);
    return n;
}
}  // namespace

int Node::objectCount() const { return countObjects(json); }

std::pair<double, double> yawed(double x, double z, double yawDeg) {
    const double a = yawDeg * std::numbers::pi / 180.0;
    // At 90 degrees (0, 1) becomes (1, 0).
    return {x * std::cos(a) + z * std::sin(a), -x * std::sin(a) + z * std::cos(a)};
}

std::uint32_t Rng::next() {
    // splitmix64: every seed gives a well-spread sequence.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

// Dividing by 2^32 gives a fraction below 1; a draw of 2^31 over 2 to 6 gives 4.
double Rng::uniform(double lo, double hi) { return lo + (hi - lo) * (next() / 4294967296.0); }

// n must be positive, as zero would divide by zero.
int Rng::below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

namespace {
constexpr size_t kLineWidth = 110;

// One-line JSON with a space after each comma and colon, as people write it.
std::string oneLine(const Json& v) {
    const std::string flat = v.dump();
    std::string out;
    out.reserve(flat.size() + flat.size() / 4);
    bool inString = false;
    for (size_t i = 0; i < flat.size(); ++i) {
        const char c = flat[i];
        out += c;
        if (inString) {
            // An escape is copied as a pair, so an escaped quote does not end the string.
            if (c == '\\' && i + 1 < flat.size()) out += flat[++i];
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' || c == ':') {
            out += ' ';
        }
    }
    return out;
}

void write(const Json& v, int indent, std::string& out) {
    std::string flat = oneLine(v);
    if (flat.size() + static_cast<size_t>(indent) <= kLineWidth || (!v.is_object() && !v.is_array()) || v.empty()) {
        out += flat;
        return;
    }
    const std::string pad(static_cast<size_t>(indent) + 2, ' ');
    if (v.is_array() && std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); })) {
        // A long list of numbers (a city's placements) fills its lines rather than taking one a number.
        out += "[\n" + pad;
        size_t column = pad.size();
        for (size_t i = 0; i < v.size(); ++i) {
            const std::string n = v[i].dump() + (i + 1 < v.size() ? "," : "");
            if (column + n.size() + 1 > kLineWidth && column > pad.size()) {
                out += "\n" + pad;
                column = pad.size();
            } else if (column > pad.size()) {
                out += ' ';
                ++column;
            }
            out += n;
            column += n.size();
        }
        out += "\n" + std::string(static_cast<size_t>(indent), ' ') + "]";
        return;
    }
    const bool object = v.is_object();
    out += object ? "{\n" : "[\n";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out += pad;
        if (object) out += Json(it.key()).dump() + ": ";
        write(it.value(), indent + 2, out);
    }
    out += "\n" + std::string(static_cast<size_t>(indent), ' ') + (object ? "}" : "]");
}
}  // namespace

std::string format(const Json& value) {
    std::string out;
    write(value, 0, out);
    out += "\n";
    return out;
}

}  // namespace citygen
