#include "engine/ui/TextCache.h"

#include <algorithm>

namespace engine::ui {

const TextLayout& TextCache::layout(const std::string& text, Color color, float size, float scale, float maxWidth,
                                    Align align, const FontMetrics& metrics) {
    if (!parsed_ || text != text_ || !(color == color_) || size != size_) {
        text_ = text;
        color_ = color;
        size_ = size;
        runs_ = parseRichText(text_, color_, size_);
        parsed_ = true;
        laidOut_ = false;
    }
    if (!laidOut_ || scale != scale_ || maxWidth != maxWidth_ || align != align_ || &metrics != metrics_) {
        scale_ = scale;
        maxWidth_ = maxWidth;
        align_ = align;
        metrics_ = &metrics;
        scaled_ = runs_;
        // A size tag smaller than this reads as a smudge on a phone; it still shrinks its run.
        for (TextRun& r : scaled_) r.size = std::max(r.size, std::min(size_, kMinLegibleSize)) * scale_;
        layout_ = layoutText(scaled_, metrics, maxWidth_, align_);
        laidOut_ = true;
    }
    return layout_;
}

}  // namespace engine::ui
