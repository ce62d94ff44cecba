#include "engine/ui/TextLabel3D.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine::ui {

void TextLabel3D::describe(Fields& f) {
    f.field("text", &TextLabel3D::text_);
    f.field("color", &TextLabel3D::color_);
    f.field("fontSize", &TextLabel3D::fontSize_, {1, 400});
    f.field("offset", &TextLabel3D::offset_, {-100, 100});
    f.field("outlineColor", &TextLabel3D::outlineColor_);
    f.field("outlineWidth", &TextLabel3D::outlineWidth_, {0, 50});
    f.field("bold", &TextLabel3D::bold_);
    f.field("keepClear", &TextLabel3D::keepClear_);
}

namespace {
float scaleOf(const UiPainter& painter) {
    const float screenH = painter.screenSize().y;
    // A 1080-pixel-high screen gives 1.5; a zero height falls back to 1.
    return screenH > 0 ? screenH / TextLabel3D::kReferenceHeight : 1.0f;
}
}  // namespace

bool TextLabel3D::place(UiPainter& painter, const WorldProjector& projector, Rect& box) {
    if (text_.empty() || !(color_.a > 0)) return false;
    Vec2 at;
    if (!projector.worldToScreen(gameObject().engine().drawnPosition(gameObject()) + offset_, at)) return false;
    const TextLayout& l = cache_.layout(text_, color_, fontSize_, scaleOf(painter), 0, Align::Center, painter.metrics());
    box = {at.x - l.width * 0.5f, at.y - l.height * 0.5f, l.width, l.height};
    return true;
}

void TextLabel3D::draw(UiPainter& painter, const WorldProjector& projector) {
    Rect box;
    if (place(painter, projector, box)) drawAt(painter, {box.x, box.y});
}

void TextLabel3D::drawAt(UiPainter& painter, Vec2 origin) {
    const float scale = scaleOf(painter);
    const TextLayout& l = cache_.layout(text_, color_, fontSize_, scale, 0, Align::Center, painter.metrics());
    // The shift grows with the text but is at least one pixel: size 24 at scale 1 gives 0.6,
    // raised to 1, while size 48 at 1.5 gives 1.8.
    const float boldShift = bold_ ? std::max(1.0f, fontSize_ * scale / 40) : 0;
    if (outlineColor_.a > 0 && outlineWidth_ > 0) {
        // The outline needs its own cache: laying it out through cache_ would overwrite the layout
        // that l refers to.
        const TextLayout& o =
            outlineCache_.layout(text_, outlineColor_, fontSize_, scale, 0, Align::Center, painter.metrics());
        const float w = outlineWidth_ * scale;
        // Eight directions around the glyphs, and the bold copy's too.
        static constexpr float kDirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
        for (const auto& d : kDirs) {
            painter.text({origin.x + d[0] * w, origin.y + d[1] * w}, o);
            if (boldShift > 0) painter.text({origin.x + boldShift + d[0] * w, origin.y + d[1] * w}, o);
        }
    }
    // Drawn after every outline copy, so the rim never covers the glyphs.
    painter.text(origin, l);
    if (boldShift > 0) painter.text({origin.x + boldShift, origin.y}, l);
}

}  // namespace engine::ui
