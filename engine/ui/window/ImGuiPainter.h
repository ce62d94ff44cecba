#pragma once

#include <functional>
#include <string>

#include "engine/ui/UiPainter.h"

struct ImDrawList;
struct ImFont;

namespace engine::ui {

// The UI's font as Dear ImGui's atlas holds it: a few baked sizes, the nearest
// one at or above the asked size scaled down to it.
class ImGuiFontMetrics final : public FontMetrics {
public:
    float advance(char32_t codepoint, float size) const override;
    float lineHeight(float size) const override;
    float ascent(float size) const override;
    ImFont* fontFor(float size) const;

    static constexpr int kSizes = 3;
    static constexpr float kBaked[kSizes] = {18, 36, 72};
    ImFont* fonts[kSizes] = {};
};

// UiPainter on an ImGui draw list (the background list, under ImGui's own windows).
class ImGuiPainter final : public UiPainter {
public:
    using TextureLookup = std::function<void*(const Texture&)>;

    // Adds the font to ImGui's atlas at every baked size; before the GL backend
    // builds its font texture. False (ImGui's own font is used) when the file is missing.
    bool loadFonts(const std::string& file, std::string& error);
    void setTextureLookup(TextureLookup lookup) { lookup_ = std::move(lookup); }
    using SizeLookup = std::function<Vec2(const Texture&)>;
    void setTextureSizeLookup(SizeLookup lookup) { sizeLookup_ = std::move(lookup); }
    // Starts a frame on this list, with the screen size in UI pixels.
    void beginFrame(ImDrawList* list, Vec2 screenSize);

    void fillRect(Rect r, Color c) override;
    void fillConvex(const Vec2* points, int count, Color c) override;
    void image(Rect r, const Texture& texture, Color tint, Vec2 uv0, Vec2 uv1) override;
    void text(Vec2 origin, const TextLayout& layout) override;
    void pushClip(Rect r) override;
    void popClip() override;
    const FontMetrics& metrics() const override { return metrics_; }
    Vec2 screenSize() const override { return screen_; }
    Vec2 textureSize(const Texture& texture) const override { return sizeLookup_ ? sizeLookup_(texture) : Vec2{}; }

private:
    ImGuiFontMetrics metrics_;
    TextureLookup lookup_;
    SizeLookup sizeLookup_;
    ImDrawList* list_ = nullptr;
    Vec2 screen_;
};

}  // namespace engine::ui
