#include "engine/ui/window/ImGuiPainter.h"

#include <imgui.h>

#include "engine/core/Files.h"

namespace engine::ui {

namespace {
ImU32 packed(Color c) {
    // Clamps before scaling, then rounds to nearest: 0.5 gives 128, and 1.7 gives 255 instead of
    // spilling into the next channel.
    auto ch = [](float v) { return static_cast<ImU32>((v < 0 ? 0 : v > 1 ? 1 : v) * 255.0f + 0.5f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}
// Leading over the glyph box ImGui draws at a size.
constexpr float kLineSpacing = 1.2f;
}  // namespace

ImFont* ImGuiFontMetrics::fontFor(float size) const {
    // Relies on kBaked rising: size 20 takes the 36 font. Above 72 the second loop takes the
    // largest loaded font, to be scaled up.
    for (int i = 0; i < kSizes; ++i)
        if (fonts[i] && size <= kBaked[i]) return fonts[i];
    for (int i = kSizes - 1; i >= 0; --i)
        if (fonts[i]) return fonts[i];
    return ImGui::GetFont();
}

float ImGuiFontMetrics::advance(char32_t codepoint, float size) const {
    ImFont* f = fontFor(size);
    // Where ImWchar is 16 bits, a plain cast would cut a higher codepoint down to an unrelated
    // character.
    ImWchar c = codepoint <= 0xFFFF ? static_cast<ImWchar>(codepoint) : static_cast<ImWchar>(0xFFFD);
    // Advances are stored at the baked size: 18 in the 36 font becomes 12 at size 24.
    return f->GetCharAdvance(c) * size / f->FontSize;
}

float ImGuiFontMetrics::lineHeight(float size) const { return size * kLineSpacing; }

float ImGuiFontMetrics::ascent(float size) const {
    ImFont* f = fontFor(size);
    return f->FontSize > 0 ? f->Ascent * size / f->FontSize : 0.8f * size;
}

bool ImGuiPainter::loadFonts(const std::string& file, std::string& error) {
    if (!isRegularFile(file)) {
        error = "no font file " + file;
        return false;
    }
    ImGuiIO& io = ImGui::GetIO();
    // Latin, Latin-1 and Latin Extended-A, the general punctuation (dashes, ellipsis), arrows.
    static const ImWchar ranges[] = {0x0020, 0x017F, 0x2000, 0x206F, 0x2190, 0x21FF, 0};
    for (int i = 0; i < ImGuiFontMetrics::kSizes; ++i) {
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        metrics_.fonts[i] = io.Fonts->AddFontFromFileTTF(file.c_str(), ImGuiFontMetrics::kBaked[i], &cfg, ranges);
        if (!metrics_.fonts[i]) {
            error = "cannot read the font " + file;
            return false;
        }
    }
    io.FontDefault = metrics_.fonts[0];
    // DejaVu Sans has no fullwidth forms ("Upgrade Success！" ends in U+FF01): they show as
    // their ASCII counterparts rather than as missing glyphs. Remapping needs the built atlas.
    io.Fonts->Build();
    for (ImFont* font : metrics_.fonts)
        for (ImWchar c = 0xFF01; c <= 0xFF5E; ++c)
            if (!font->FindGlyphNoFallback(c)) font->AddRemapChar(c, static_cast<ImWchar>(c - 0xFF01 + 0x21));
    return true;
}

void ImGuiPainter::beginFrame(ImDrawList* list, Vec2 screenSize) {
    list_ = list;
    screen_ = screenSize;
}

void ImGuiPainter::fillRect(Rect r, Color c) {
    if (!list_ || c.a <= 0) return;
    list_->AddRectFilled({r.x, r.y}, {r.x + r.w, r.y + r.h}, packed(c));
}

void ImGuiPainter::fillConvex(const Vec2* points, int count, Color c) {
    if (!list_ || c.a <= 0 || count < 3) return;
    // Points after the 64th are dropped.
    ImVec2 pts[64];
    count = count > 64 ? 64 : count;
    for (int i = 0; i < count; ++i) pts[i] = {points[i].x, points[i].y};
    list_->AddConvexPolyFilled(pts, count, packed(c));
}

void ImGuiPainter::image(Rect r, const Texture& texture, Color tint, Vec2 uv0, Vec2 uv1) {
    if (!list_ || tint.a <= 0) return;
    void* id = lookup_ ? lookup_(texture) : nullptr;
    // Without a texture id the rect is filled with the tint, so a sprite-less image becomes a flat
    // colour.
    if (!id) return fillRect(r, tint);
    list_->AddImage(id, {r.x, r.y}, {r.x + r.w, r.y + r.h}, {uv0.x, uv0.y}, {uv1.x, uv1.y}, packed(tint));
}

void ImGuiPainter::pushClip(Rect r) {
    // The final true intersects with the clip already in force, so a nested clip cannot reach
    // outside its parent.
    if (list_) list_->PushClipRect({r.x, r.y}, {r.x + r.w, r.y + r.h}, true);
}

void ImGuiPainter::popClip() {
    if (list_) list_->PopClipRect();
}

void ImGuiPainter::text(Vec2 origin, const TextLayout& layout) {
    if (!list_) return;
    for (const PlacedRun& run : layout.runs) {
        if (run.text.empty() || run.color.a <= 0) continue;
        ImFont* f = metrics_.fontFor(run.size);
        // Every run of a line on the line's baseline, whatever its size.
        float y = origin.y + glyphTop(run, metrics_);
        list_->AddText(f, run.size, {origin.x + run.x, y}, packed(run.color), run.text.data(),
                       run.text.data() + run.text.size());
    }
}

}  // namespace engine::ui
