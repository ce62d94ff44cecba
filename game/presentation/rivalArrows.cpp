#include "game/presentation/rivalArrows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiPass.h"
#include "game/rivals/RivalLeaders.h"
#include "game/rivals/enemy.h"

void rivalArrows::describe(engine::Fields& f) {
    f.field("margin", &rivalArrows::margin, {0, 500});
    f.field("topMargin", &rivalArrows::topMargin, {0, 500});
    f.field("bottomMargin", &rivalArrows::bottomMargin, {0, 500});
    f.field("avoid", &rivalArrows::avoid);
    f.field("size", &rivalArrows::size, {1, 500});
    f.field("fontSize", &rivalArrows::fontSize, {1, 500});
}

namespace {

// The HUD's scale: 720 lines of the shorter side.
float hudScale(engine::Vec2 screen) { return std::min(screen.x, screen.y) / 720.0f; }

// Which edge an arrow's tip sits on: 0 left, 1 top, 2 right, 3 bottom.
int edgeOf(const rivalArrows::Arrow& a, engine::Vec2 screen, float side, float top) {
    const float eps = 0.5f;
    if (a.x <= side + eps) return 0;
    if (a.x >= screen.x - side - eps) return 2;
    if (a.y <= top + eps) return 1;
    return 3;
}

}  // namespace

bool rivalArrows::place(engine::Vec3 projected, engine::Vec2 screen, float side, float top, float bottom, float& x,
                        float& y, float& angle) {
    const float w = screen.x, h = screen.y;
    const float px = projected.x, py = h - projected.y;  // top-left origin
    const bool behind = projected.z <= 0;
    if (!behind && px >= side && px <= w - side && py >= top && py <= h - bottom) return false;
    const float cx = w * 0.5f, cy = (top + h - bottom) * 0.5f;
    float dx = px - cx, dy = py - cy;
    // Behind the camera the projection comes out mirrored through the centre.
    if (behind) {
        dx = -dx;
        dy = -dy;
    }
    if (std::abs(dx) < 1e-3f && std::abs(dy) < 1e-3f) dy = 1;  // straight behind: point down, toward the camera
    const float halfW = std::max(cx - side, 1.0f), halfUp = std::max(cy - top, 1.0f),
                halfDown = std::max(h - bottom - cy, 1.0f);
    const float tx = std::abs(dx) > 1e-6f ? halfW / std::abs(dx) : 1e30f;
    const float ty = std::abs(dy) > 1e-6f ? (dy < 0 ? halfUp : halfDown) / std::abs(dy) : 1e30f;
    const float t = std::min(tx, ty);
    x = cx + dx * t;
    y = cy + dy * t;
    angle = std::atan2(dy, dx) * 180.0f / 3.14159265f;
    return true;
}

namespace {

struct Span {
    float from, to;
};
using Spans = std::array<Span, 32>;  // a HUD has a handful of buttons and rows

// The stretches of an edge that the rects block for an arrow on it, each widened by
// `reach` along the edge, neighbours that touch joined into one, in order. The arrow
// reaches `reach` from its tip inward and a little outward, so a panel just outside the
// edge's line (the coins over the top edge) blocks nothing.
size_t blockedSpans(std::span<const engine::ui::Rect> rects, int edge, float across, float reach, Spans& out) {
    const bool vertical = edge % 2 == 0, inwardUp = edge <= 1;  // the left and top edges look right and down
    const float bandLo = inwardUp ? across - reach * 0.3f : across - reach;
    const float bandHi = inwardUp ? across + reach : across + reach * 0.3f;
    size_t n = 0;
    for (const engine::ui::Rect& r : rects) {
        const float lo = vertical ? r.x : r.y, hi = vertical ? r.x + r.w : r.y + r.h;
        if (bandHi < lo || bandLo > hi || n == out.size()) continue;
        out[n++] = vertical ? Span{r.y - reach, r.y + r.h + reach} : Span{r.x - reach, r.x + r.w + reach};
    }
    std::sort(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n),
              [](const Span& p, const Span& q) { return p.from < q.from; });
    size_t m = 0;
    for (size_t i = 0; i < n; ++i) {
        if (m > 0 && out[i].from <= out[m - 1].to) out[m - 1].to = std::max(out[m - 1].to, out[i].to);
        else out[m++] = out[i];
    }
    return m;
}

const Span* blockAt(const Spans& spans, size_t n, float along) {
    for (size_t i = 0; i < n; ++i)
        if (along > spans[i].from && along < spans[i].to) return &spans[i];
    return nullptr;
}

}  // namespace

void rivalArrows::spread(std::vector<Arrow>& arrows, engine::Vec2 screen, float side, float top, float bottom,
                         float gap, std::span<const engine::ui::Rect> rects, float reach) {
    // Each edge on its own: a left, top, right or bottom run of arrows, by where along it.
    const float w = screen.x, h = screen.y;
    std::array<Arrow*, 32> slots;  // more rivals than a level has; any beyond stay put
    Spans spans;
    for (int edge = 0; edge < 4; ++edge) {
        size_t n = 0;
        for (Arrow& a : arrows)
            if (edgeOf(a, screen, side, top) == edge && n < slots.size()) slots[n++] = &a;
        if (n < 2) continue;
        const std::span<Arrow*> run(slots.data(), n);
        const bool vertical = edge == 0 || edge == 2;
        auto along = [&](Arrow* a) -> float& { return vertical ? a->y : a->x; };
        const float lo = vertical ? top : side, hi = vertical ? h - bottom : w - side;
        const size_t blocked = blockedSpans(rects, edge, vertical ? run[0]->x : run[0]->y, reach, spans);
        std::sort(run.begin(), run.end(), [&](Arrow* a, Arrow* b) { return along(a) < along(b); });
        // Push apart forward, then back from the far end, so none leaves the edge; a push
        // that lands on a blocked stretch goes on past it, the way it was pushing.
        for (size_t i = 1; i < run.size(); ++i) {
            float& at = along(run[i]);
            at = std::max(at, along(run[i - 1]) + gap);
            if (const Span* b = blockAt(spans, blocked, at)) at = b->to;
        }
        along(run.back()) = std::min(along(run.back()), hi);
        for (size_t i = run.size() - 1; i-- > 0;) {
            float& at = along(run[i]);
            if (at <= along(run[i + 1]) - gap) continue;
            at = along(run[i + 1]) - gap;
            if (const Span* b = blockAt(spans, blocked, at)) at = b->from;
        }
        along(run.front()) = std::max(along(run.front()), lo);
    }
}

void rivalArrows::keepClear(std::vector<Arrow>& arrows, std::span<const engine::ui::Rect> rects, engine::Vec2 screen,
                            float side, float top, float bottom, float reach) {
    Spans spans;
    for (Arrow& a : arrows) {
        const int edge = edgeOf(a, screen, side, top);
        const bool vertical = edge % 2 == 0;
        float& along = vertical ? a.y : a.x;
        const size_t m = blockedSpans(rects, edge, vertical ? a.x : a.y, reach, spans);
        const float lo = vertical ? top : side, hi = vertical ? screen.y - bottom : screen.x - side;
        for (size_t i = 0; i < m; ++i) {
            const Span& b = spans[i];
            if (along < b.from || along > b.to) continue;
            const bool beforeFits = b.from >= lo, afterFits = b.to <= hi;
            if (beforeFits && (!afterFits || along - b.from <= b.to - along)) along = b.from;
            else if (afterFits) along = b.to;
            break;
        }
    }
}

void rivalArrows::lateUpdate() {
    arrows_.clear();
    const engine::render::Camera* cam = engine::render::findMainCamera(gameObject().engine());
    if (!cam) return;
    const float k = hudScale(screen_);
    for (const enemy* e : gameObject().engine().service<RivalLeaders>().all()) {
        if (e->defeated() || e->zombieCountTemp <= 0 || e->gameObject().removalPending()) continue;
        const engine::Vec3 at = e->gameObject().position() + engine::Vec3::up();
        Arrow a;
        if (!place(cam->worldToScreen(at, screen_), screen_, margin * k, topMargin * k, bottomMargin * k, a.x, a.y,
                   a.angle))
            continue;
        a.rival = e;
        a.color = e->hordeColor;
        a.count = e->zombieCountTemp;
        arrows_.push_back(a);
    }
    avoidRects_.clear();
    for (const auto& o : avoid)
        if (o && o->activeInHierarchy()) avoidRects_.push_back(engine::ui::screenRect(*o, screen_));
    // The HUD's panels too (the rival list's rows, the coins): an arrow under a row reads as
    // part of it. A panel over the whole view (a pause or end screen) blocks no edge.
    engine::ui::coveringPanels(gameObject().engine(), screen_, avoidRects_);
    std::erase_if(avoidRects_, [&](const engine::ui::Rect& r) {
        return r.w >= screen_.x * 0.9f && r.h >= screen_.y * 0.9f;
    });
    // An arrow and its count tag take about two arrow lengths along the edge.
    const float side = margin * k, top = topMargin * k, bottom = bottomMargin * k, len = size * k;
    keepClear(arrows_, avoidRects_, screen_, side, top, bottom, len * 2.2f);
    spread(arrows_, screen_, side, top, bottom, len * 2.2f, avoidRects_, len * 2.2f);
}

const rivalArrows::Arrow* rivalArrows::arrowFor(const enemy& rival) const {
    for (const Arrow& a : arrows_)
        if (a.rival == &rival) return &a;
    return nullptr;
}

void rivalArrows::draw(engine::ui::UiPainter& painter, engine::ui::Rect, float) {
    const engine::Vec2 now = painter.screenSize();
    if (now.x != screen_.x || now.y != screen_.y) {
        screen_ = now;
        lateUpdate();  // this frame's arrows for this screen
    }
    const float k = hudScale(screen_);
    const float len = size * k;
    if (labels_.size() < arrows_.size()) labels_.resize(arrows_.size());
    for (size_t i = 0; i < arrows_.size(); ++i) {
        const Arrow& a = arrows_[i];
        const float r = a.angle * 3.14159265f / 180.0f;
        const engine::Vec2 dir{std::cos(r), std::sin(r)}, across{-dir.y, dir.x};
        const engine::Vec2 tip{a.x, a.y};
        const engine::Vec2 back{tip.x - dir.x * len, tip.y - dir.y * len};
        // A dark rim under the colour keeps a pale horde's arrow readable on a pale street.
        const float rim = 2.5f * k;
        const engine::Vec2 outer[3] = {{tip.x + dir.x * rim, tip.y + dir.y * rim},
                                       {back.x + across.x * (len * 0.6f + rim) - dir.x * rim,
                                        back.y + across.y * (len * 0.6f + rim) - dir.y * rim},
                                       {back.x - across.x * (len * 0.6f + rim) - dir.x * rim,
                                        back.y - across.y * (len * 0.6f + rim) - dir.y * rim}};
        painter.fillConvex(outer, 3, engine::Color{0.06f, 0.07f, 0.09f, 0.9f});
        const engine::Vec2 inner[3] = {tip, {back.x + across.x * len * 0.6f, back.y + across.y * len * 0.6f},
                                       {back.x - across.x * len * 0.6f, back.y - across.y * len * 0.6f}};
        engine::Color c = a.color;
        c.a = 1;
        painter.fillConvex(inner, 3, c);
        // The count sits behind the arrow, toward the middle of the screen, on a tag of the
        // horde's colour: dark figures on a pale colour, white ones on a dark colour.
        const float light = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
        const engine::Color ink = light > 0.55f ? engine::Color{0.06f, 0.07f, 0.09f, 1} : engine::Color::white();
        const engine::ui::TextLayout& l = labels_[i].layout(std::to_string(a.count), ink, fontSize, k, 0,
                                                            engine::ui::Align::Center, painter.metrics());
        const float padX = 5 * k;
        const float reach = std::abs(dir.x) * (l.width * 0.5f + padX) + std::abs(dir.y) * l.height * 0.5f + 3 * k;
        const engine::Vec2 mid{back.x - dir.x * reach, back.y - dir.y * reach};
        const engine::ui::Rect box{mid.x - l.width * 0.5f - padX, mid.y - l.height * 0.5f, l.width + 2 * padX, l.height};
        painter.fillRect({box.x - rim * 0.6f, box.y - rim * 0.6f, box.w + rim * 1.2f, box.h + rim * 1.2f},
                         engine::Color{0.06f, 0.07f, 0.09f, 0.9f});
        painter.fillRect(box, c);
        painter.text({mid.x - l.width * 0.5f, mid.y - l.height * 0.5f}, l);
    }
}
