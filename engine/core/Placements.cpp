#include "engine/core/Placements.h"

#include "engine/core/Log.h"

namespace engine {

void Placements::describe(Fields& f) {
    f.field("piece", &Placements::piece);
    f.field("stride", &Placements::stride, {3, 7});
    f.field("at", &Placements::at, {-100000, 100000});
}

int Placements::count() const {
    if (stride != 3 && stride != 4 && stride != 7) return -1;
    if (at.size() % static_cast<size_t>(stride) != 0) return -1;
    return static_cast<int>(at.size() / static_cast<size_t>(stride));
}

void Placements::awake() {
    const int n = count();
    if (n < 0) {
        log::error("Placements on '" + gameObject().name() + "': " + std::to_string(at.size()) +
                   " numbers are no whole number of copies of " + std::to_string(stride) +
                   " (stride 3: x y z, 4: and yaw, 7: and scale x y z)");
        return;
    }
    if (!piece) {
        if (n > 0) log::error("Placements on '" + gameObject().name() + "': no piece to copy");
        return;
    }
    // A piece that holds Placements of itself would copy itself without end.
    static thread_local int depth = 0;
    if (depth >= kMaxDepth) {
        log::error("Placements on '" + gameObject().name() + "': copies nest deeper than " + std::to_string(kMaxDepth) +
                   " (does piece '" + piece.path + "' place copies of itself?)");
        return;
    }
    ++depth;
    struct Leave {
        ~Leave() { --depth; }
    } leave;
    const size_t s = static_cast<size_t>(stride);
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        const float* p = &at[i * s];
        GameObject* o = gameObject().engine().instantiate(piece, Vec3{}, Quat::identity(), &gameObject());
        if (!o) return;  // the template's fault is logged once by the loader
        o->setLocalPosition({p[0], p[1], p[2]});
        if (stride >= 4) o->setLocalRotation(Quat::euler(0, p[3], 0));
        if (stride == 7) o->setLocalScale({p[4], p[5], p[6]});
    }
}

}  // namespace engine
