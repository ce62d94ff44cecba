#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/ui/UiPainter.h"

// Records what the UI pass draws, with fixed-pitch metrics so positions are exact.
class RecordingPainter : public engine::ui::UiPainter {
public:
    enum class Kind { Fill, Image, Text, Polygon };
    // One record serves all kinds, and fields a kind does not use keep their defaults. The drawing
    // methods fill it by position, so the order of the fields matters.
    struct Call {
        Kind kind;
        engine::ui::Rect rect;  // Fill, Image
        engine::Color color;    // Fill, Image tint
        std::string texture;
        engine::Vec2 uv0, uv1;
        engine::Vec2 origin;  // Text
        engine::ui::TextLayout layout;
        const void* runsData = nullptr;  // identity of the layout's storage, to see rebuilds
        std::vector<engine::Vec2> points;  // Polygon
    };

    explicit RecordingPainter(engine::Vec2 size = {1280, 720}) : size_(size) {}

    void fillRect(engine::ui::Rect r, engine::Color c) override { calls.push_back({Kind::Fill, r, c, {}, {}, {}, {}, {}}); }
    void fillConvex(const engine::Vec2* p, int n, engine::Color c) override {
        Call call{Kind::Polygon, {}, c, {}, {}, {}, {}, {}};
        call.points.assign(p, p + n);
        calls.push_back(std::move(call));
    }
    void image(engine::ui::Rect r, const engine::Texture& t, engine::Color tint, engine::Vec2 uv0, engine::Vec2 uv1) override {
        calls.push_back({Kind::Image, r, tint, t.name, uv0, uv1, {}, {}});
    }
    void text(engine::Vec2 origin, const engine::ui::TextLayout& layout) override {
        Call c{Kind::Text, {}, {}, {}, {}, {}, origin, layout};
        c.runsData = layout.runs.data();
        calls.push_back(std::move(c));
    }
    const engine::ui::FontMetrics& metrics() const override { return metrics_; }
    engine::Vec2 screenSize() const override { return size_; }
    void setScreenSize(engine::Vec2 s) { size_ = s; }
    engine::Vec2 textureSize(const engine::Texture& t) const override {
        auto it = textureSizes.find(t.name);
        return it == textureSizes.end() ? engine::Vec2{} : it->second;
    }
    std::map<std::string, engine::Vec2> textureSizes;  // what the painter knows of its textures

    // The pointers lead into calls, so they hold only until the next drawing call, which may move
    // the list's storage.
    std::vector<const Call*> of(Kind k) const {
        std::vector<const Call*> out;
        for (const Call& c : calls)
            if (c.kind == k) out.push_back(&c);
        return out;
    }
    // Gives the first match in drawing order, or null when that texture was not drawn.
    const Call* imageOf(const std::string& texture) const {
        for (const Call& c : calls)
            if (c.kind == Kind::Image && c.texture == texture) return &c;
        return nullptr;
    }
    // All visible characters drawn, run by run.
    std::string allText() const {
        std::string s;
        for (const Call& c : calls)
            if (c.kind == Kind::Text)
                for (const auto& r : c.layout.runs) s += r.text;
        return s;
    }

    std::vector<Call> calls;

private:
    engine::Vec2 size_;
    engine::ui::MonospaceMetrics metrics_;
};
