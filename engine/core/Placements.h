#pragma once

#include <vector>

#include "engine/core/Engine.h"

namespace engine {

// Copies of one template, made as this object's children when it wakes: a city's hundred
// buildings of one kind are a list of numbers rather than a hundred written-out objects.
// `at` holds `stride` numbers a copy: x, y, z (3); then the yaw in degrees (4); then the
// scale x, y, z (7). Positions are in this object's space.
class Placements : public Component {
public:
    // Pieces may hold Placements of their own, this many deep.
    static constexpr int kMaxDepth = 8;

    // All read once, at awake, when the copies are made.
    Template piece;
    int stride = 3;  // numbers per copy: 3, 4 or 7
    std::vector<float> at;  // metres (this object's space), degrees and scale factors

    static void describe(Fields& f);
    void awake() override;

    // How many copies `at` describes, or -1 when its length is no whole number of copies.
    int count() const;
};

}  // namespace engine
