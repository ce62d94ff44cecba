#include "engine/core/Random.h"

#include <cmath>
#include <deque>

namespace engine {

namespace {
std::deque<int> gScript;

std::mt19937_64& gen() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}
}  // namespace

void random::seed(std::uint64_t value) { gen().seed(value); }
void random::seedFromDevice() { gen().seed(std::random_device{}()); }
std::mt19937_64& random::generator() { return gen(); }

random::ScriptedDraws::ScriptedDraws(std::initializer_list<int> values) { gScript.assign(values); }
random::ScriptedDraws::~ScriptedDraws() { gScript.clear(); }
size_t random::ScriptedDraws::remaining() const { return gScript.size(); }

int random::range(int a, int b) {
    if (b <= a) return a;
    if (!gScript.empty()) {
        int v = gScript.front();
        gScript.pop_front();
        if (v >= a && v < b) return v;
    }
    return std::uniform_int_distribution<int>(a, b - 1)(gen());
}

float random::range(float a, float b) {
    if (!(b > a)) return a;
    // uniform_real_distribution is half-open; widening by one ulp makes b reachable.
    float v = std::uniform_real_distribution<float>(a, std::nextafter(b, INFINITY))(gen());
    return v > b ? b : v;
}

}  // namespace engine
