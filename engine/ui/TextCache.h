#pragma once

#include <string>
#include <vector>

#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"

namespace engine::ui {

// A text's parsed runs and its layout, rebuilt only when what they depend on
// changes, so an unchanged label costs a compare per frame and no allocation.
class TextCache {
public:
    // The smallest run drawn, in the text's own units, unless the text itself is smaller.
    static constexpr float kMinLegibleSize = 16;

    // size is in the text's own units; scale turns them (and <size=N> tags) into pixels.
    const TextLayout& layout(const std::string& text, Color color, float size, float scale, float maxWidth,
                             Align align, const FontMetrics& metrics);

private:
    std::string text_;
    Color color_;
    float size_ = -1, scale_ = -1, maxWidth_ = -1;
    Align align_ = Align::Left;
    const FontMetrics* metrics_ = nullptr;
    bool parsed_ = false, laidOut_ = false;
    std::vector<TextRun> runs_, scaled_;
    TextLayout layout_;
};

}  // namespace engine::ui
