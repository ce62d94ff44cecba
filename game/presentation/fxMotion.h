#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Engine.h"

namespace engine::render {
class MeshRenderer;
}

// Moves a short-lived effect piece over its life: a start velocity (with a spread
// that differs piece by piece), gravity, a spin about the vertical, a scale going
// from 1 to `endScale`; or, with `toCounter`, a flight to the top-right corner of
// the view where the coin counter sits. The removal is the template's existTime.
// With `pieces`, the object is a burst drawn as that many copies of its model, each
// flying on its own (named as a piece object "<name><i>" would be, for its spread):
// one object and one renderer in place of a child per spark.
class fxMotion : public engine::Component {
public:
    // velocity, spread and pieces are read once (pieces at awake and start, the other
    // two at start); the rest live, every update.
    engine::Vec3 velocity{};  // m/s at start
    float spread = 0;      // m/s added sideways and up, fixed per piece
    float gravity = 0;     // m/s² pulling down
    float spin = 0;        // degrees a second about the vertical
    float endScale = 1;    // scale factor at the end of `life`
    float endAlpha = 1;    // 0-1 opacity of the object's own model at the end of `life`
    float life = 1;        // seconds the motion is shaped over
    bool toCounter = false;  // read at awake and start, and every update
    int pieces = 0;        // count of copies; 0: the object itself flies

    static void describe(engine::Fields& f) {
        f.field("velocity", &fxMotion::velocity, {-100, 100});
        f.field("spread", &fxMotion::spread, {0, 100});
        f.field("gravity", &fxMotion::gravity, {-100, 100});
        f.field("spin", &fxMotion::spin, {-3600, 3600});
        f.field("endScale", &fxMotion::endScale, {0, 100});
        f.field("endAlpha", &fxMotion::endAlpha, {0, 1});
        f.field("life", &fxMotion::life, {0.01, 60});
        f.field("toCounter", &fxMotion::toCounter);
        f.field("pieces", &fxMotion::pieces, {0, 256});
    }
    // Its update poses its own object and renderer; a flight to the counter reads the
    // camera, which only late updates move.
    static constexpr bool kUpdateOnWorkers = true;

    void awake() override;
    void start() override;
    void update() override;

private:
    engine::render::MeshRenderer* renderer();

    engine::Vec3 v_{}, from_{}, scale0_{1, 1, 1};
    float age_ = 0, angle_ = 0;
    std::vector<engine::Vec3> pieceVelocity_, pieceOffset_;
    engine::render::MeshRenderer* renderer_ = nullptr;
};
