#include "CityPlan.h"

#include <algorithm>
#include <cmath>

#include "CityGen.h"
#include "game/level/cityNames.h"

namespace citygen {

namespace {

bool near(double ax, double az, double bx, double bz, double r) { return std::hypot(ax - bx, az - bz) < r; }

struct Crossing {
    int x, z;
    bool operator==(const Crossing&) const = default;
};

Crossing from(const Segment& s) { return s.alongZ ? Crossing{s.street, s.span} : Crossing{s.span, s.street}; }
Crossing to(const Segment& s) { return s.alongZ ? Crossing{s.street, s.span + 1} : Crossing{s.span + 1, s.street}; }

bool touches(const Segment& s, Crossing c) { return from(s) == c || to(s) == c; }

bool contains(const std::vector<Segment>& list, const Segment& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Every crossing reachable on foot without hopping a barrier, and none a dead end:
// a horde cut off behind a building could never be found, a dead end traps a chase.
bool walkable(const std::vector<Segment>& closed, const std::vector<Segment>& blocked) {
    constexpr int n = kBlocks + 1;
    auto open = [&](const Segment& s) { return !contains(closed, s) && !contains(blocked, s); };
    auto neighbours = [&](Crossing c, auto&& visit) {
        if (c.z > 0) visit(Segment{c.x, c.z - 1, true}, Crossing{c.x, c.z - 1});
        if (c.z < n - 1) visit(Segment{c.x, c.z, true}, Crossing{c.x, c.z + 1});
        if (c.x > 0) visit(Segment{c.z, c.x - 1, false}, Crossing{c.x - 1, c.z});
        if (c.x < n - 1) visit(Segment{c.z, c.x, false}, Crossing{c.x + 1, c.z});
    };
    std::vector<bool> seen(n * n, false);
    std::vector<Crossing> queue = {{0, 0}};
    seen[0] = true;
    for (size_t i = 0; i < queue.size(); ++i) {
        int degree = 0;
        neighbours(queue[i], [&](const Segment& s, Crossing c) {
            if (!open(s)) return;
            ++degree;
            if (!seen[c.x * n + c.z]) {
                seen[c.x * n + c.z] = true;
                queue.push_back(c);
            }
        });
        if (degree < 2) return false;
    }
    return queue.size() == static_cast<size_t>(n * n);
}

// A street along one side of the square.
bool bordersPark(const CityPlan& p, const Segment& s) {
    if (s.alongZ) return s.span == p.parkRow && (s.street == p.parkCol || s.street == p.parkCol + 1);
    return s.span == p.parkCol && (s.street == p.parkRow || s.street == p.parkRow + 1);
}

}  // namespace

bool CityPlan::isClosed(const Segment& s) const { return contains(closed, s); }

bool CityPlan::hasBarrier(const Segment& s) const {
    return std::any_of(barriers.begin(), barriers.end(), [&](const Barrier& b) { return b.at == s; });
}

bool CityPlan::nearBarrierOrSpawn(double x, double z, double r) const {
    for (const Barrier& b : barriers)
        if (near(x, z, b.at.x(), b.at.z(), r)) return true;
    for (const Spot& s : spawns)
        if (near(x, z, s.x, s.z, r)) return true;
    return false;
}

bool CityPlan::nearClosed(double x, double z, double r) const {
    for (const Segment& s : closed)
        if (near(x, z, s.x(), s.z(), r)) return true;
    return false;
}

CityPlan planCity(std::string_view name, const CityPlan* previous) {
    Rng rng(citySeed(name));
    CityPlan p;
    // The leader starts on a crossing of two even streets: walk points (where rivals
    // start) stand on odd ones, so no rival starts on top of the player.
    do {
        p.startX = 2 + 2 * rng.below(3);
        p.startZ = 2 + 2 * rng.below(3);
    } while (previous && p.startX == previous->startX && p.startZ == previous->startZ);
    const Crossing start{p.startX, p.startZ};
    // The square sits beside the start crossing, on the camera's side to the right, where
    // the skill buttons cover it: the leader's first view is of streets, not of trees.
    p.parkCol = p.startX;
    p.parkRow = p.startZ - 1;

    // Barriers cut odd streets between two walk points (odd crossings), so rivals on
    // either side are joined over them; the other half of that stretch stays open.
    std::vector<Segment> kept;
    for (int tries = 0; p.barriers.size() < 6 && tries < 500; ++tries) {
        Segment s{1 + 2 * rng.below(4), 1 + rng.below(6), rng.below(2) == 0};
        const int low = s.span % 2 == 1 ? s.span : s.span - 1;
        const Segment a{s.street, low, s.alongZ}, b{s.street, low + 1, s.alongZ};
        if (touches(a, start) || touches(b, start) || contains(kept, a) || contains(kept, b)) continue;
        if (bordersPark(p, s)) continue;  // the square's open lawn would lead round its end
        p.barriers.push_back({s, p.barriers.size() % 2 == 0});
        kept.push_back(a);
        kept.push_back(b);
    }
    std::vector<Segment> barred;
    for (const Barrier& b : p.barriers) barred.push_back(b.at);

    // Streets built over: each city's own street plan. The outer ring stays open.
    const int wanted = 5 + rng.below(4);
    for (int tries = 0; static_cast<int>(p.closed.size()) < wanted && tries < 500; ++tries) {
        Segment s{1 + rng.below(kBlocks - 1), rng.below(kBlocks), rng.below(2) == 0};
        if (touches(s, start) || contains(kept, s) || contains(p.closed, s)) continue;
        p.closed.push_back(s);
        if (!walkable(p.closed, barred)) p.closed.pop_back();
    }

    // Civilians appear mid-block on open streets, spread over the city, and in the square.
    for (int tries = 0; p.spawns.size() < 11 && tries < 2000; ++tries) {
        Segment s{rng.below(kBlocks + 1), rng.below(kBlocks), rng.below(2) == 0};
        if (touches(s, start) || p.isClosed(s) || contains(kept, s)) continue;
        if (p.nearBarrierOrSpawn(s.x(), s.z(), 30)) continue;
        p.spawns.push_back({s.x(), s.z()});
    }
    // Between the lamp in the square's middle and the benches round it, clear of both.
    p.spawns.push_back({blockAt(p.parkCol) + 1.5, blockAt(p.parkRow) + 1.5});
    return p;
}

}  // namespace citygen
