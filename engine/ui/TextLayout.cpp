#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace engine::ui {

FontMetrics::~FontMetrics() = default;

namespace {

// Decodes one UTF-8 sequence at s[i]; malformed bytes become U+FFFD one byte at a time so the
// text is still measured and passed on unchanged.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte tells how many continuation bytes follow: 110xxxxx one, 1110xxxx two, 11110xxx
    // three. A stray continuation byte matches none of these and gets -1.
    int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return U'\uFFFD';
    }
    // Keeps the 5, 4 or 3 payload bits of the lead byte. For the bytes C3 A9 that is 0x03, and
    // (0x03 << 6) | 0x29 gives U+00E9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return U'\uFFFD';
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// A slice of one input run that is either a word piece, spaces, or a single '\n'.
struct Fragment {
    std::size_t run;
    std::size_t begin, end;
    float width;
};

struct Line {
    std::size_t firstRun;  // index into TextLayout::runs
    float width = 0;
    float height = 0;
};

class Builder {
public:
    Builder(const std::vector<TextRun>& runs, const FontMetrics& metrics, float maxWidth)
        : runs_(runs), metrics_(metrics), maxWidth_(maxWidth) {}

    // Good for one call, since out_ is moved away and nothing is reset. The last word is still
    // waiting when the runs end, so it is flushed here; trailing spaces stay in pending_ and are
    // never placed. Text ending in '\n' gets a final empty line, while input without any text
    // gives no lines at all.
    TextLayout build(Align align) {
        for (std::size_t r = 0; r < runs_.size(); ++r) splitRun(r);
        flushWord();
        if (sawText_) endLine();
        finish(align);
        return std::move(out_);
    }

private:
    enum class Kind { Word, Space, Newline };

    static Kind kindOf(char c) { return c == ' ' ? Kind::Space : c == '\n' ? Kind::Newline : Kind::Word; }

    void splitRun(std::size_t r) {
        std::string_view text = runs_[r].text;
        float size = runs_[r].size;
        std::size_t i = 0;
        while (i < text.size()) {
            sawText_ = true;
            lastSize_ = size;
            Kind kind = kindOf(text[i]);
            std::size_t begin = i;
            if (kind == Kind::Newline) {
                flushWord();
                pending_.clear();
                endLine();
                ++i;
                continue;
            }
            float width = 0;
            while (i < text.size() && kindOf(text[i]) == kind) width += metrics_.advance(decodeUtf8(text, i), size);
            Fragment frag{r, begin, i, width};
            if (kind == Kind::Word) {
                // The end of a run does not flush: a word may go on in the next run, so "re" and
                // "d" in two colours still wrap as one word.
                word_.push_back(frag);
                wordWidth_ += width;
            } else {
                flushWord();
                pending_.push_back(frag);
                pendingWidth_ += width;
            }
        }
    }

    // Places the waiting spaces and word, breaking first if they do not fit. With glyphs 5 wide
    // and maxWidth 20, "aa bb" needs 10 + 5 + 10 = 25, so "bb" opens the second line and the first
    // stays 10 wide. A line without content never breaks, which is how an overlong word gets
    // placed whole.
    void flushWord() {
        if (word_.empty()) return;
        bool lineHasContent = out_.runs.size() > lineFirstRun_;
        if (maxWidth_ > 0 && lineHasContent && x_ + pendingWidth_ + wordWidth_ > maxWidth_ + kFitSlack) {
            // Spaces at the wrap point vanish with the break.
            pending_.clear();
            pendingWidth_ = 0;
            endLine();
        }
        for (const Fragment& f : pending_) place(f);
        for (const Fragment& f : word_) place(f);
        pending_.clear();
        pendingWidth_ = 0;
        word_.clear();
        wordWidth_ = 0;
    }

    void place(const Fragment& f) {
        const TextRun& run = runs_[f.run];
        std::string_view piece = std::string_view(run.text).substr(f.begin, f.end - f.begin);
        // Slices that touch within one run and one line are joined again, so "a b" comes out as a
        // single PlacedRun. The first piece of a line always starts a new one.
        if (out_.runs.size() > lineFirstRun_ && lastRun_ == f.run && lastEnd_ == f.begin) {
            PlacedRun& p = out_.runs.back();
            p.text.append(piece);
            p.width += f.width;
        } else {
            // The two zeros are y and lineHeight, and x is still unaligned; finish fills in all
            // three.
            out_.runs.push_back({std::string(piece), run.color, run.size, x_, 0, f.width, 0});
        }
        lastRun_ = f.run;
        lastEnd_ = f.end;
        x_ += f.width;
        lineHeight_ = std::max(lineHeight_, metrics_.lineHeight(run.size));
    }

    void endLine() {
        // An empty line still takes the height of the text it sits in.
        float height = out_.runs.size() > lineFirstRun_ ? lineHeight_ : metrics_.lineHeight(lastSize_);
        lines_.push_back({lineFirstRun_, x_, height});
        // From here until the next place call lineFirstRun_ equals out_.runs.size(), which is how
        // the other methods recognise an empty line.
        lineFirstRun_ = out_.runs.size();
        x_ = 0;
        lineHeight_ = 0;
    }

    void finish(Align align) {
        for (const Line& l : lines_) out_.width = std::max(out_.width, l.width);
        float box = maxWidth_ > 0 ? maxWidth_ : out_.width;
        float factor = align == Align::Left ? 0.0f : align == Align::Center ? 0.5f : 1.0f;
        float y = 0;
        for (std::size_t li = 0; li < lines_.size(); ++li) {
            const Line& l = lines_[li];
            std::size_t end = li + 1 < lines_.size() ? lines_[li + 1].firstRun : out_.runs.size();
            float shift = (box - l.width) * factor;
            // One baseline for the line: where its tallest run, its glyph box centred in its
            // own line height, puts it. Smaller runs stand on it rather than sink below.
            float baseline = 0;
            for (std::size_t k = l.firstRun; k < end; ++k) {
                const float size = out_.runs[k].size;
                baseline = std::max(baseline, (metrics_.lineHeight(size) - size) * 0.5f + metrics_.ascent(size));
            }
            for (std::size_t k = l.firstRun; k < end; ++k) {
                out_.runs[k].x += shift;
                out_.runs[k].y = y;
                out_.runs[k].lineHeight = l.height;
                out_.runs[k].baseline = y + l.height - maxOwnHeight(l.firstRun, end) + baseline;
            }
            y += l.height;
        }
        out_.height = y;
        out_.lines = static_cast<int>(lines_.size());
    }

    float maxOwnHeight(std::size_t first, std::size_t end) const {
        float h = 0;
        for (std::size_t k = first; k < end; ++k) h = std::max(h, metrics_.lineHeight(out_.runs[k].size));
        return h;
    }

    // Float sums of advances must not push an exactly fitting word onto the next line.
    static constexpr float kFitSlack = 1e-3f;

    const std::vector<TextRun>& runs_;
    const FontMetrics& metrics_;
    float maxWidth_;
    TextLayout out_;
    std::vector<Line> lines_;
    std::vector<Fragment> word_, pending_;
    float wordWidth_ = 0, pendingWidth_ = 0;
    std::size_t lineFirstRun_ = 0;
    std::size_t lastRun_ = 0, lastEnd_ = 0;
    float x_ = 0, lineHeight_ = 0, lastSize_ = 0;
    bool sawText_ = false;
};

}  // namespace

TextLayout layoutText(const std::vector<TextRun>& runs, const FontMetrics& metrics, float maxWidth,
                      Align align) {
    return Builder(runs, metrics, maxWidth).build(align);
}

}  // namespace engine::ui
