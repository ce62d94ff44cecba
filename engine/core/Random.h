#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one random generator of the game. Unseeded (from the OS) in play;
// tests, the bench and --seed make runs repeatable.
namespace random {
void seed(std::uint64_t value);
void seedFromDevice();
// Uniform integer in [a, b): a included, b excluded; returns a when b <= a.
int range(int a, int b);
// Uniform float in [a, b], both ends included.
float range(float a, float b);
std::mt19937_64& generator();
}  // namespace random

}  // namespace engine
