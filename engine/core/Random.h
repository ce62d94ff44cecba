#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>

namespace engine {

// The one random generator of the game. Unseeded (from the OS) in play;
// tests, the bench and --seed make runs repeatable.
//
// The draws are our own arithmetic on mt19937_64's raw output, which the C++
// standard fixes bit for bit. The standard library's distributions are not fixed
// (libstdc++ and libc++ turn the same raw numbers into different values), so
// using them would make a seed play a different game in the browser build.
//   integers: 2^64 mod n low raw values are rejected, then raw % n; unbiased.
//   floats:   the raw value's top 24 bits u give t = u / (2^24 - 1), exactly 0
//             and 1 at the ends; the result is a + (b - a) * t, kept in [a, b].
namespace random {
void seed(std::uint64_t value);
// Uniform integer in [a, b): a included, b excluded; returns a when b <= a.
int range(int a, int b);
// Uniform float in [a, b], both ends included.
float range(float a, float b);
std::mt19937_64& generator();

// Tests decide the next integer draws: while one lives, range(a, b) returns its
// values in turn (each must lie in [a, b)), then draws as usual.
class ScriptedDraws {
public:
    explicit ScriptedDraws(std::initializer_list<int> values);
    ~ScriptedDraws();
    ScriptedDraws(const ScriptedDraws&) = delete;
    ScriptedDraws& operator=(const ScriptedDraws&) = delete;
    size_t remaining() const;
};
}  // namespace random

}  // namespace engine
