#include "ImaAdpcm.h"

#include <algorithm>
#include <cstdlib>

namespace assetgen {

namespace {

constexpr int kIndexStep[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kStep[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// The encoder runs the decoder's own arithmetic, so its prediction never drifts from
// what the player hears.
struct Channel {
    int predicted = 0;
    int index = 0;

    int encode(int sample) {
        int step = kStep[index];
        int diff = sample - predicted;
        int code = 0;
        if (diff < 0) {
            code = 8;
            diff = -diff;
        }
        int delta = step >> 3;
        if (diff >= step) { code |= 4; diff -= step; delta += step; }
        if (diff >= step >> 1) { code |= 2; diff -= step >> 1; delta += step >> 1; }
        if (diff >= step >> 2) { code |= 1; delta += step >> 2; }
        predicted = std::clamp(code & 8 ? predicted - delta : predicted + delta, -32768, 32767);
        index = std::clamp(index + kIndexStep[code], 0, 88);
        return code;
    }
};

}  // namespace

std::vector<std::uint8_t> encodeImaAdpcm(const std::vector<std::int16_t>& pcm) {
    std::vector<std::uint8_t> out;
    Channel ch;
    for (size_t at = 0; at < pcm.size(); at += kAdpcmSamplesPerBlock) {
        auto sample = [&](size_t i) { return i < pcm.size() ? pcm[i] : std::int16_t{0}; };
        // Each block starts from a stored sample, with the step size carried on.
        ch.predicted = sample(at);
        auto first = static_cast<std::uint16_t>(ch.predicted);
        out.push_back(static_cast<std::uint8_t>(first));
        out.push_back(static_cast<std::uint8_t>(first >> 8));
        out.push_back(static_cast<std::uint8_t>(ch.index));
        out.push_back(0);
        for (int k = 1; k < kAdpcmSamplesPerBlock; k += 2) {
            int low = ch.encode(sample(at + k));
            int high = ch.encode(sample(at + k + 1));
            out.push_back(static_cast<std::uint8_t>(low | (high << 4)));
        }
    }
    return out;
}

}  // namespace assetgen
