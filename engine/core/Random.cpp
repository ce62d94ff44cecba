#include "engine/core/Random.h"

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
std::mt19937_64& random::generator() { return gen(); }

random::ScriptedDraws::ScriptedDraws(std::initializer_list<int> values) { gScript.assign(values); }
random::ScriptedDraws::~ScriptedDraws() { gScript.clear(); }
size_t random::ScriptedDraws::remaining() const { return gScript.size(); }

int random::range(int a, int b) {
    if (b <= a) return a;
    if (!gScript.empty()) {
        int v = gScript.front();
        gScript.pop_front();
        // A scripted value outside [a, b) is used up all the same, and a generated one takes its
        // place.
        if (v >= a && v < b) return v;
    }
    // Widened first, since b - a can overflow an int.
    const std::uint64_t n = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // The values at or above 2^64 mod n come in whole runs of n, so each residue is equally likely.
    const std::uint64_t reject = (0 - n) % n;
    // For n = 6, reject is 4, so raw values 0 to 3 are drawn again.
    std::uint64_t x = gen()();
    while (x < reject) x = gen()();
    return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(x % n));
}

float random::range(float a, float b) {
    // Negated so that a NaN bound also returns a.
    if (!(b > a)) return a;
    const float t = static_cast<float>(gen()() >> 40) / 16777215.0f;
    const float v = a + (b - a) * t;
    return v < a ? a : (v > b ? b : v);
}

}  // namespace engine
