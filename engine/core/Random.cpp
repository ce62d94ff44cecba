#include "engine/core/Random.h"

#include <cmath>

namespace engine {

namespace {
std::mt19937_64& gen() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}
}  // namespace

void random::seed(std::uint64_t value) { gen().seed(value); }
void random::seedFromDevice() { gen().seed(std::random_device{}()); }
std::mt19937_64& random::generator() { return gen(); }

int random::range(int a, int b) {
    if (b <= a) return a;
    return std::uniform_int_distribution<int>(a, b - 1)(gen());
}

float random::range(float a, float b) {
    if (!(b > a)) return a;
    // uniform_real_distribution is half-open; widening by one ulp makes b reachable.
    float v = std::uniform_real_distribution<float>(a, std::nextafter(b, INFINITY))(gen());
    return v > b ? b : v;
}

}  // namespace engine
