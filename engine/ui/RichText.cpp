/*
 * Splits marked-up text into styled runs in a single left-to-right pass. scan finds each '<', asks
 * readTag whether a valid tag starts there, and keeps a stack of open styles whose top applies to
 * the text that follows. parseRichText and stripRichText both consume its spans, so they agree on
 * which characters are visible.
 */
#include "engine/ui/RichText.h"

#include <charconv>
#include <cmath>
#include <cstddef>

#include "engine/core/ParseNumber.h"

namespace engine::ui {

namespace {

struct Style {
    Color color;
    float size;
    bool operator==(const Style&) const = default;
};

enum class TagKind { OpenColor, OpenSize, CloseColor, CloseSize };

struct Tag {
    TagKind kind;
    Color color;
    float size;
    std::size_t length;  // including '<' and '>'
};

// Longest body a valid tag can have; bounding the search for '>' keeps a string full of
// stray '<' linear.
constexpr std::size_t kMaxTagBody = 32;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes out only on success. Six digits leave alpha at 255; eight set it from the last pair.
bool parseHexColor(std::string_view hex, Color& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    std::uint8_t channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channels[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    out = Color::rgba8(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

bool parseSize(std::string_view s, float& out) {
    if (s.empty()) return false;
    float v = 0;
    if (!parseReal(s, v, std::chars_format::fixed)) return false;
    // Zero, negative and non-finite sizes make the whole tag invalid, so it shows as text.
    if (!std::isfinite(v) || v <= 0) return false;
    out = v;
    return true;
}

// A false result can leave tag partly filled, so its fields count only when this returns true.
bool readTag(std::string_view text, std::size_t pos, Tag& tag) {
    // The extra character leaves room for the '>' after a body of the longest allowed length.
    std::string_view rest = text.substr(pos + 1, kMaxTagBody + 1);
    std::size_t close = rest.find('>');
    if (close == std::string_view::npos) return false;
    std::string_view body = rest.substr(0, close);
    // close is also the body's length, and the 2 adds both brackets: "<size=20>" has close 7 and
    // length 9.
    tag.length = close + 2;
    if (body == "/color") {
        tag.kind = TagKind::CloseColor;
        return true;
    }
    if (body == "/size") {
        tag.kind = TagKind::CloseSize;
        return true;
    }
    constexpr std::string_view kColor = "color=#", kSize = "size=";
    if (body.starts_with(kColor)) {
        tag.kind = TagKind::OpenColor;
        return parseHexColor(body.substr(kColor.size()), tag.color);
    }
    if (body.starts_with(kSize)) {
        tag.kind = TagKind::OpenSize;
        return parseSize(body.substr(kSize.size()), tag.size);
    }
    return false;
}

// Calls onText(span, style) for each maximal stretch of visible text between valid tags.
// Spans are slices of `text`, so literal (rejected) markup needs no copying.
template <class OnText>
void scan(std::string_view text, Style base, OnText&& onText) {
    // Each entry stores a complete style rather than a change, so closing a tag only has to pop to
    // bring back the enclosing style.
    struct Open {
        TagKind closer;
        Style style;  // style inside this tag
    };
    std::vector<Open> open;
    auto current = [&] { return open.empty() ? base : open.back().style; };

    std::size_t spanStart = 0;
    std::size_t pos = text.find('<');
    while (pos != std::string_view::npos) {
        Tag tag;
        bool valid = readTag(text, pos, tag);
        // Closers must match the innermost tag. In "<color=#ff0000><size=20>x</color>" the last
        // tag is literal, because the top entry waits for "/size".
        if (valid && (tag.kind == TagKind::CloseColor || tag.kind == TagKind::CloseSize))
            valid = !open.empty() && open.back().closer == tag.kind;
        // spanStart stays where it is, so the rejected characters become part of the next span
        // emitted.
        if (!valid) {
            // The '<' is ordinary text; a real tag may still start right after it.
            pos = text.find('<', pos + 1);
            continue;
        }
        // The text before a tag is emitted under the old style, before the stack changes. The test
        // skips empty spans between adjacent tags.
        if (pos > spanStart) onText(text.substr(spanStart, pos - spanStart), current());
        // Starting from the current style lets a nested tag change one property and inherit the
        // other.
        Style style = current();
        switch (tag.kind) {
            case TagKind::OpenColor:
                style.color = tag.color;
                open.push_back({TagKind::CloseColor, style});
                break;
            case TagKind::OpenSize:
                style.size = tag.size;
                open.push_back({TagKind::CloseSize, style});
                break;
            case TagKind::CloseColor:
            case TagKind::CloseSize:
                open.pop_back();
                break;
        }
        spanStart = pos + tag.length;
        pos = text.find('<', spanStart);
    }
    // Emits the tail with whatever style is still on top, which is how unclosed tags reach the end
    // of the text.
    if (spanStart < text.size()) onText(text.substr(spanStart), current());
}

}  // namespace

std::vector<TextRun> parseRichText(std::string_view text, Color baseColor, float baseSize) {
    std::vector<TextRun> runs;
    scan(text, Style{baseColor, baseSize}, [&](std::string_view span, const Style& style) {
        // scan breaks at every valid tag, even one that changes nothing. With base size 24,
        // "a<size=24>b</size>" arrives as two spans and is joined here into one run, "ab".
        if (!runs.empty() && runs.back().color == style.color && runs.back().size == style.size)
            runs.back().text.append(span);
        else
            runs.push_back({std::string(span), style.color, style.size});
    });
    return runs;
}

std::string stripRichText(std::string_view text) {
    std::string out;
    // Stripping only removes characters, so the input's length is enough for all appends.
    out.reserve(text.size());
    // The style passed here is a placeholder, since the callback ignores it.
    scan(text, Style{Color{}, 1.0f}, [&](std::string_view span, const Style&) { out.append(span); });
    return out;
}

}  // namespace engine::ui
