#include "game/presentation/rivalArrows.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Gui.h"
#include "game/rivals/RivalLeaders.h"
#include "game/rivals/enemy.h"

void rivalArrows::describe(engine::Fields& f) {
    f.field("margin", &rivalArrows::margin, {0, 500});
    f.field("topMargin", &rivalArrows::topMargin, {0, 500});
    f.field("size", &rivalArrows::size, {1, 500});
    f.field("fontSize", &rivalArrows::fontSize, {1, 500});
}

bool rivalArrows::place(engine::Vec3 projected, engine::Vec2 screen, float side, float top, float& x, float& y,
                        float& angle) {
    const float w = screen.x, h = screen.y;
    const float px = projected.x, py = h - projected.y;  // top-left origin
    const bool behind = projected.z <= 0;
    if (!behind && px >= side && px <= w - side && py >= top && py <= h - side) return false;
    const float cx = w * 0.5f, cy = (top + h - side) * 0.5f;
    float dx = px - cx, dy = py - cy;
    // Behind the camera the projection comes out mirrored through the centre.
    if (behind) {
        dx = -dx;
        dy = -dy;
    }
    if (std::abs(dx) < 1e-3f && std::abs(dy) < 1e-3f) dy = 1;  // straight behind: point down, toward the camera
    const float halfW = std::max(cx - side, 1.0f), halfUp = std::max(cy - top, 1.0f),
                halfDown = std::max(h - side - cy, 1.0f);
    const float tx = std::abs(dx) > 1e-6f ? halfW / std::abs(dx) : 1e30f;
    const float ty = std::abs(dy) > 1e-6f ? (dy < 0 ? halfUp : halfDown) / std::abs(dy) : 1e30f;
    const float t = std::min(tx, ty);
    x = cx + dx * t;
    y = cy + dy * t;
    angle = std::atan2(dy, dx) * 180.0f / 3.14159265f;
    return true;
}

void rivalArrows::lateUpdate() {
    arrows_.clear();
    const engine::render::Camera* cam = engine::render::findMainCamera(gameObject().engine());
    if (!cam) return;
    const float k = screen_.y / 720.0f;
    for (const enemy* e : gameObject().engine().service<RivalLeaders>().all()) {
        if (e->defeated() || e->zombieCountTemp <= 0 || e->gameObject().removalPending()) continue;
        const engine::Vec3 at = e->gameObject().position() + engine::Vec3::up();
        Arrow a;
        if (!place(cam->worldToScreen(at, screen_), screen_, margin * k, topMargin * k, a.x, a.y, a.angle)) continue;
        a.rival = e;
        a.color = e->hordeColor;
        a.count = e->zombieCountTemp;
        arrows_.push_back(a);
    }
}

const rivalArrows::Arrow* rivalArrows::arrowFor(const enemy& rival) const {
    for (const Arrow& a : arrows_)
        if (a.rival == &rival) return &a;
    return nullptr;
}

void rivalArrows::onGui(engine::Gui& gui) {
    engine::ui::UiPainter& painter = gui.painter();
    const engine::Vec2 now = painter.screenSize();
    if (now.x != screen_.x || now.y != screen_.y) {
        screen_ = now;
        lateUpdate();  // this frame's arrows for this screen
    }
    const float k = screen_.y / 720.0f;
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
