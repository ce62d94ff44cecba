#pragma once

#include <string>
#include <vector>

#include "engine/ui/Color.h"
#include "engine/ui/RichText.h"

namespace engine::ui {

// What layout needs from a font; the renderer backs it with its font atlas.
class FontMetrics {
public:
    virtual ~FontMetrics();
    virtual float advance(char32_t codepoint, float size) const = 0;
    virtual float lineHeight(float size) const = 0;
    // From the top of the glyph box drawn at `size` down to the baseline.
    virtual float ascent(float size) const = 0;
};

// Fixed-pitch stand-in so layout can be checked with exact numbers.
class MonospaceMetrics final : public FontMetrics {
public:
    float advance(char32_t, float size) const override { return 0.5f * size; }
    float lineHeight(float size) const override { return 1.2f * size; }
    float ascent(float size) const override { return 0.8f * size; }
};

enum class Align { Left, Center, Right };

// Coordinates are relative to the top-left of the text block, y down.
struct PlacedRun {
    std::string text;
    Color color;
    float size = 0;
    float x = 0, y = 0;    // top-left of the run's line box
    float width = 0;
    float lineHeight = 0;  // height of that line box
    float baseline = 0;    // y of the line's baseline: every run of a line, whatever its size, sits on it
};

struct TextLayout {
    std::vector<PlacedRun> runs;
    float width = 0;   // widest line
    float height = 0;  // sum of the line heights
    int lines = 0;
};

// Wraps on spaces when maxWidth > 0 (a word wider than the line gets a line of its own and
// overhangs), breaks at '\n'. Spaces at a wrap point and at the end of a line take no room.
// Lines are aligned within maxWidth when wrapping, otherwise within the widest line.
TextLayout layoutText(const std::vector<TextRun>& runs, const FontMetrics& metrics,
                      float maxWidth, Align align);

// Where the glyph box of a placed run starts, relative to the text block's top: its
// ascent above the line's baseline.
inline float glyphTop(const PlacedRun& run, const FontMetrics& metrics) { return run.baseline - metrics.ascent(run.size); }

}  // namespace engine::ui
