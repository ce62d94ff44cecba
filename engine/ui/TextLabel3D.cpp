#include "engine/ui/TextLabel3D.h"

namespace engine::ui {

void TextLabel3D::describe(Fields& f) {
    f.field("text", &TextLabel3D::text_);
    f.field("color", &TextLabel3D::color_);
    f.field("fontSize", &TextLabel3D::fontSize_);
    f.field("offset", &TextLabel3D::offset_);
}

void TextLabel3D::draw(UiPainter& painter, const WorldProjector& projector) {
    if (text_.empty() || !(color_.a > 0)) return;
    Vec2 at;
    if (!projector.worldToScreen(gameObject().position() + offset_, at)) return;
    float screenH = painter.screenSize().y;
    float scale = screenH > 0 ? screenH / kReferenceHeight : 1.0f;
    const TextLayout& l = cache_.layout(text_, color_, fontSize_, scale, 0, Align::Center, painter.metrics());
    painter.text({at.x - l.width * 0.5f, at.y - l.height * 0.5f}, l);
}

}  // namespace engine::ui
