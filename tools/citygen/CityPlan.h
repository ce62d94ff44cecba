#pragma once

#include <string_view>
#include <vector>

namespace citygen {

// The grid every city shares: 8 x 8 blocks ringed by streets.
inline constexpr int kBlocks = 8;
inline constexpr double kBlock = 18;   // block side, kerb to kerb
inline constexpr double kStreet = 8;   // street width
inline constexpr double kPitch = kBlock + kStreet;
inline constexpr double kHalfCity = (kBlocks * kBlock + (kBlocks + 1) * kStreet) / 2;  // 108: streets ring the city
inline constexpr double kSidewalk = 2.5;  // between the kerb and the building line
inline constexpr double kSidewalkTop = 0.15;
inline constexpr double kLot = kBlock / 2 - kSidewalk;  // half side of the built-up square

inline constexpr double streetAt(int i) { return -kHalfCity + kStreet / 2 + i * kPitch; }
inline constexpr double blockAt(int j) { return -kHalfCity + kStreet + kBlock / 2 + j * kPitch; }

// One street between two neighbouring crossings: street `street` (0-8), between crossings
// `span` and `span` + 1 along it. `alongZ`: the street runs along Z, at x = streetAt(street).
struct Segment {
    int street = 0, span = 0;
    bool alongZ = true;
    double x() const { return alongZ ? streetAt(street) : blockAt(span); }
    double z() const { return alongZ ? blockAt(span) : streetAt(street); }
    bool operator==(const Segment&) const = default;
};

struct Spot {
    double x, z;
};

struct Barrier {
    Segment at;
    bool fence;  // fence or low wall
};

// What makes one city of the level list its own: where the leader starts, the square,
// the streets built over, the barriers and where civilians appear. Drawn from the
// city's name, so a city is the same wherever it is generated.
struct CityPlan {
    int startX = 4, startZ = 4;  // the start crossing
    int parkCol = 4, parkRow = 3;
    std::vector<Segment> closed;  // built over: a building stands on the street
    std::vector<Barrier> barriers;
    std::vector<Spot> spawns;     // civilians appear here; the last is the square's middle

    double startXPos() const { return streetAt(startX); }
    double startZPos() const { return streetAt(startZ); }
    bool isClosed(const Segment& s) const;
    bool hasBarrier(const Segment& s) const;
    bool nearBarrierOrSpawn(double x, double z, double r) const;
    bool nearClosed(double x, double z, double r) const;
};

// `previous`: the city before it in the level list, whose start this one avoids.
CityPlan planCity(std::string_view name, const CityPlan* previous);

}  // namespace citygen
