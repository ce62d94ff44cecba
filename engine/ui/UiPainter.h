#pragma once

#include <string_view>

#include "engine/core/Fields.h"
#include "engine/math/Color.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"

namespace engine::ui {

// What the UI draws with. Screen pixels, origin at the top left, y down. The
// window build paints with Dear ImGui; tests record the calls.
class UiPainter {
public:
    virtual ~UiPainter() = default;
    virtual void fillRect(Rect r, Color c) = 0;
    // The picture stretched over r; uv0/uv1 pick the part of it shown (a fill shows a part).
    virtual void image(Rect r, const Texture& texture, Color tint, Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1}) = 0;
    // A filled convex polygon, corners in order (a radial fill is drawn as a few).
    // A painter that cannot draw polygons draws nothing.
    virtual void fillConvex(const Vec2* /*points*/, int /*count*/, Color /*c*/) {}
    // Laid-out text with its top-left at `origin`.
    virtual void text(Vec2 origin, const TextLayout& layout) = 0;
    // Until the matching popClip, draws only inside r (within any clip already pushed).
    virtual void pushClip(Rect r) { (void)r; }
    virtual void popClip() {}
    // The texture's size in texels; {0, 0} when the painter cannot tell (it is then drawn stretched).
    virtual Vec2 textureSize(const Texture& /*texture*/) const { return {0, 0}; }
    virtual const FontMetrics& metrics() const = 0;
    virtual Vec2 screenSize() const = 0;
};

}  // namespace engine::ui
