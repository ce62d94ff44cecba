#include "engine/ui/NineSlice.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

int nineSlice(Rect r, Vec2 tex, float border, float pixelsPerTexel, SlicedQuad out[9]) {
    if (!(r.w > 0 && r.h > 0)) return 0;
    if (!(border > 0 && pixelsPerTexel > 0 && tex.x > 2 * border && tex.y > 2 * border)) {
        out[0] = {r, {0, 0}, {1, 1}};
        return 1;
    }
    float corner = std::min({border * pixelsPerTexel, r.w / 2, r.h / 2});
    if (corner >= 1) corner = std::floor(corner + 0.5f);
    if (corner > r.w / 2 || corner > r.h / 2) corner = std::floor(std::min(r.w, r.h) / 2);
    if (!(corner > 0)) {
        out[0] = {r, {0, 0}, {1, 1}};
        return 1;
    }
    // Cuts on whole pixels: the outer edges where they are, the inner ones a corner in.
    const float xs[4] = {r.x, std::round(r.x + corner), std::round(r.x + r.w - corner), r.x + r.w};
    const float ys[4] = {r.y, std::round(r.y + corner), std::round(r.y + r.h - corner), r.y + r.h};
    const float us[4] = {0, border / tex.x, 1 - border / tex.x, 1};
    const float vs[4] = {0, border / tex.y, 1 - border / tex.y, 1};
    int n = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            Rect q{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            if (q.w > 0 && q.h > 0) out[n++] = {q, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}};
        }
    return n;
}

void drawSliced(UiPainter& painter, Rect r, const Texture& sprite, Color tint, float border, float pixelsPerTexel) {
    SlicedQuad quads[9];
    const Vec2 size = border > 0 ? painter.textureSize(sprite) : Vec2{};
    const int n = nineSlice(r, size, border, pixelsPerTexel, quads);
    for (int k = 0; k < n; ++k) painter.image(quads[k].screen, sprite, tint, quads[k].uv0, quads[k].uv1);
}

}  // namespace engine::ui
